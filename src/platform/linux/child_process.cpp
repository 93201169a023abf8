/*
 * Starts a program with its stdin and stdout on one end of a socket pair and returns an object
 * that talks to it under deadlines. Start forks, BecomeChild applies the limits and execs, and a
 * close-on-exec pipe brings Start the error number if exec fails. Write and Read both go through
 * Wait; a time-out, a closed peer or a socket error kills the child and makes later waits fail. A
 * mutex guards the state flags, the kill and the reaping, since Stop may come from another thread.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/backends.h"
#include "platform/linux/unique_fd.h"

namespace qelv {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(ChildProcess::Deadline deadline) {
    // Rounded up, so 0.4 ms left polls for 1 ms instead of spinning with 0. The cap of 60000 keeps
    // the value within int; Wait polls again when the cap runs out before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void BecomeChild(int socket, int report, const ChildLimits& limits, pid_t parent,
                              char* const* argv) {
    // Dies with the thread that started it, so never outlives the program.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the prctl call, and then no death signal would come; a
    // changed parent pid shows it.
    if (::getppid() != parent) ::_exit(127);
    // The copies made by dup2 lack the close-on-exec flag, so they outlive the exec though the
    // socket itself does not.
    if (::dup2(socket, STDIN_FILENO) < 0 || ::dup2(socket, STDOUT_FILENO) < 0) ::_exit(127);
    // All but the report, which exec closes.
    const auto kept = static_cast<unsigned>(report);
    // With report 7 this closes 3 to 6, then 8 and up; stderr stays open.
    if (::syscall(SYS_close_range, 3U, kept - 1, 0U) != 0 ||
        ::syscall(SYS_close_range, kept + 1, ~0U, 0U) != 0) {
        // Where close_range fails, the descriptors are closed one by one up to 1023.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != report) ::close(fd);
    }
    // The signal mask and ignored signals pass through exec, so without these resets the program
    // would inherit whatever this process blocks or ignores.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (const int signal : {SIGXCPU, SIGSEGV, SIGPIPE, SIGTERM})
        ::sigaction(signal, &byDefault, nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A limit of 0 sets nothing, and the inherited one stays in force.
    if (limits.memoryBytes > 0) {
        const rlimit memory{limits.memoryBytes, limits.memoryBytes};
        if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(127);
    }
    if (limits.cpuSeconds > 0) {
        // SIGXCPU at the bound, SIGKILL a second later should it be caught.
        const auto seconds = static_cast<rlim_t>(limits.cpuSeconds);
        const rlimit cpu{seconds, seconds + 1};
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0) ::_exit(127);
    }
    ::execv(argv[0], argv);
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// Owns the child's pid and our end of the socket pair. Once m_failed is set it stays set, and
// m_end tells how the child ended only after m_reaped is set.
class LinuxChild final : public ChildProcess {
public:
    LinuxChild(pid_t pid, UniqueFd socket) : m_pid(pid), m_socket(std::move(socket)) {}

    // Stop must come first, or the blocking Reap could wait for a child that never ends. After
    // Finish has reaped the child, neither call touches the pid again.
    ~LinuxChild() override {
        Stop();
        Reap(true);
    }

    // A send may take only part of the bytes, so the view shrinks until nothing is left; every
    // round shares the one deadline. MSG_NOSIGNAL turns a closed peer into an error instead of a
    // SIGPIPE, which could end this process.
    bool Write(std::string_view bytes, Deadline deadline) override {
        while (!bytes.empty()) {
            if (!Wait(POLLOUT, deadline)) return false;
            const ssize_t sent =
                ::send(m_socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (sent <= 0) return Fail();
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Appends to `into` and keeps what arrived even on failure: with count 10 and a peer that
    // closes after 4 bytes, `into` grows by 4 and the result is false.
    bool Read(std::size_t count, std::string& into, Deadline deadline) override {
        const std::size_t start = into.size();
        into.resize(start + count);
        std::size_t got = 0;
        while (got < count) {
            if (!Wait(POLLIN, deadline)) break;
            const ssize_t read =
                ::recv(m_socket.get(), into.data() + start + got, count - got, MSG_DONTWAIT);
            if (read < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // 0 means the peer closed its end, as the loop never asks for 0 bytes.
            if (read <= 0) {
                Fail();
                break;
            }
            got += static_cast<std::size_t>(read);
        }
        into.resize(start + got);
        return got == count;
    }

    // Shutting down our sending side gives the child end of input, its cue to exit. It is checked
    // every 5 ms and killed at the deadline, so m_end is filled in either way.
    ChildEnd Finish(Deadline deadline) override {
        ::shutdown(m_socket.get(), SHUT_WR);
        while (!Reap(false)) {
            if (Clock::now() >= deadline) {
                Stop();
                Reap(true);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::lock_guard lock(m_mutex);
        return m_end;
    }

    // Sends SIGKILL at most once and does not wait for the child to end; that is left to Reap.
    void Stop() override {
        const std::lock_guard lock(m_mutex);
        m_failed = true;
        // A child not reaped yet keeps its number, so this never reaches another process.
        if (!m_reaped && !m_stopped) {
            ::kill(m_pid, SIGKILL);
            m_stopped = true;
        }
    }

private:
    bool Fail() {
        Stop();
        return false;
    }

    bool Wait(short event, Deadline deadline) {
        {
            // The lock is let go before poll, so a Stop from another thread need not wait for the
            // deadline.
            const std::lock_guard lock(m_mutex);
            if (m_failed) return false;
        }
        while (true) {
            pollfd fd{m_socket.get(), event, 0};
            const int ready = ::poll(&fd, 1, MillisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR) continue;
            // Also true on a hang-up or socket error; the send or recv that follows finds out
            // which.
            if (ready > 0) return true;
            if (ready < 0 || Clock::now() >= deadline) return Fail();
        }
    }

    // True once the child has been reaped; `block` waits for it.
    bool Reap(bool block) {
        // Held across waitpid, so no kill can slip in between the reaping and m_reaped. A blocking
        // call holds up other users of the lock, but both such callers stop the child first.
        const std::lock_guard lock(m_mutex);
        if (m_reaped) return true;
        int status = 0;
        pid_t done = 0;
        do {
            done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        // Only WNOHANG gives 0: the child is still running.
        if (done == 0) return false;
        m_reaped = true;
        // A child that had ended before it was stopped tells how it ended.
        if (done < 0) {
            // There is no status to read, as when SIGCHLD is ignored and the system reaps children
            // itself.
            m_end = {ChildEnd::Kind::Ended, 0};
        } else if (m_stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            // Counts as Ended only after our own Stop; a SIGKILL without one, such as from the
            // hard CPU limit, is reported as Killed.
            m_end = {ChildEnd::Kind::Ended, SIGKILL};
        } else if (WIFSIGNALED(status)) {
            m_end = {ChildEnd::Kind::Killed, WTERMSIG(status)};
        } else {
            m_end = {ChildEnd::Kind::Exited, WEXITSTATUS(status)};
        }
        return true;
    }

    const pid_t m_pid;
    UniqueFd m_socket;
    std::mutex m_mutex;
    bool m_failed = false;
    bool m_stopped = false;
    bool m_reaped = false;
    ChildEnd m_end;
};

class LinuxChildProcesses final : public ChildProcesses {
public:
    std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments,
                                        const ChildLimits& limits) override {
        if (!program.is_absolute()) return nullptr;
        std::vector<std::string> command{program.native()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        for (const std::string& part : command)
            if (part.find('\0') != std::string::npos) return nullptr;
        // The pointers lead into `command`, which must not change from here on. All this is built
        // before the fork, since the child must not allocate.
        std::vector<char*> argv;
        for (std::string& part : command) argv.push_back(part.data());
        argv.push_back(nullptr);
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
        UniqueFd ours(ends[0]);
        UniqueFd theirs(ends[1]);
        // Each end has its own O_NONBLOCK flag, so the child's stdin and stdout stay blocking.
        if (::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK) != 0)
            return nullptr;
        // Closed unread by a successful exec; an error number comes through it otherwise.
        int reportEnds[2];
        if (::pipe2(reportEnds, O_CLOEXEC) != 0) return nullptr;
        UniqueFd reportRead(reportEnds[0]);
        UniqueFd reportWrite(reportEnds[1]);
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) return nullptr;
        if (child == 0) BecomeChild(theirs.get(), reportWrite.get(), limits, parent, argv.data());
        // Our copies must go before the read: while this process holds reportWrite the pipe never
        // ends, and while it holds theirs the child's exit would not show as a closed socket.
        theirs.Reset();
        reportWrite.Reset();
        int error = 0;
        ssize_t got = 0;
        do {
            got = ::read(reportRead.get(), &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        auto started = std::make_unique<LinuxChild>(child, std::move(ours));
        // Reaped by its object.
        if (got > 0) return nullptr;
        return started;
    }
};

}  // namespace

std::unique_ptr<ChildProcesses> CreateChildProcesses() {
    return std::make_unique<LinuxChildProcesses>();
}

}  // namespace qelv
