#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelv {

// What the system holds a child to; a child past one of them is ended by the system.
struct ChildLimits {
    // Memory: address space on Linux, committed memory on Windows; 0 for no bound.
    std::uint64_t memoryBytes = 0;
    // Processor time in seconds; 0 for no bound.
    int cpuSeconds = 0;
};

// How a child ended.
struct ChildEnd {
    enum class Kind {
        Exited,  // by itself, with `code`
        Killed,  // by the system (a limit, a crash: `code` is the signal or the exception)
        Ended,   // by us: Stop, a deadline, or Finish's wait running out
    };
    Kind kind = Kind::Ended;
    int code = 0;
};

// A program that runs under limits, spoken to over its standard input and output (its standard
// error is ours). Every call blocks the calling thread, at most until its deadline; a call that
// fails or overruns ends the child, and every later call fails. The child never outlives this
// object, nor the program.
class ChildProcess {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~ChildProcess() = default;

    // All of `bytes` to the child's input.
    virtual bool Write(std::string_view bytes, Deadline deadline) = 0;
    // Exactly `count` bytes of the child's output, appended to `into`.
    virtual bool Read(std::size_t count, std::string& into, Deadline deadline) = 0;
    // Closes the child's input and waits for it to end; ends it at the deadline.
    virtual ChildEnd Finish(Deadline deadline) = 0;
    // Ends the child now; a call blocked on it returns. Safe from any thread while the object
    // lives.
    virtual void Stop() = 0;
};

class ChildProcesses {
public:
    virtual ~ChildProcesses() = default;

    // Starts `program` (a whole path: no shell, no search path) with `arguments` under `limits`;
    // none when it cannot be started.
    virtual std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const ChildLimits& limits) = 0;
};

}  // namespace qelv
