#pragma once

namespace qelv {

// Ends the program with `code` once the window has closed and saved: what is written to standard
// output and error is flushed, and nothing else runs, neither the static destructors nor
// exit's handlers, so that a worker thread still waiting on the network (which is never waited
// for) finds nothing torn down under it.
[[noreturn]] void EndProgram(int code);

}  // namespace qelv
