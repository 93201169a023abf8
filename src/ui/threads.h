#pragma once

#include <functional>
#include <thread>

namespace qelv {

// Starts a thread that runs `work`, or throws std::system_error when the system gives none.
// Injected where the client starts its worker threads, so that tests can make it fail.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

inline std::thread StartThread(std::function<void()> work) { return std::thread(std::move(work)); }

}  // namespace qelv
