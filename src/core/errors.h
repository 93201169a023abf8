#pragma once

namespace qelv {

// Ends the running handler without any message: the server's "abort", or a program that is
// ending while the handler waits.
struct SilentAbort {};

}  // namespace qelv
