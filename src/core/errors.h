#pragma once

namespace qelv {

// Ends the running handler without any message (the server's "abort").
struct SilentAbort {};

}  // namespace qelv
