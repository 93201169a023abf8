/*
 * Runs a child process inside a job that carries its limits and talks with it over two pipes
 * joined to its standard input and output. Start prepares the command line, job, pipes and
 * suspended process, then gives the job, the process and our pipe ends to a WindowsChild. Reads
 * and writes there block, so a timer that ends the job at the deadline is what brings them back.
 * After a failure or stop, further reads and writes are refused; Finish closes the input, waits
 * and tells how the child ended. The timer's thread shares the two flags under one mutex.
 */
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/argv_quoting.h"
#include "platform/backends.h"
#include "platform/windows/handles.h"

namespace qelv {
namespace {

using Clock = std::chrono::steady_clock;

// An exit code of a process that the system ended: an exception's status, or the quota error a
// job's processor-time limit ends it with.
bool EndedBySystem(DWORD code) { return code >= 0xC0000000u || code == ERROR_NOT_ENOUGH_QUOTA; }

DWORD MillisecondsUntil(ChildProcess::Deadline deadline) {
    // Rounded up so that a wait does not end early: 0.2 ms left gives 1, a deadline already past
    // gives 0, and anything above ten minutes is cut to 600000.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 600000));
}

class WindowsChild final : public ChildProcess {
public:
    WindowsChild(win::Handle job, win::Handle process, win::Handle input, win::Handle output)
        : m_job(std::move(job)),
          m_process(std::move(process)),
          m_input(std::move(input)),
          m_output(std::move(output)) {}

    ~WindowsChild() override {
        Stop();
        ::WaitForSingleObject(m_process.get(), 5000);
    }

    bool Write(std::string_view bytes, Deadline deadline) override {
        if (Failed()) return false;
        const DeadlineTimer timer(*this, deadline);
        while (!bytes.empty()) {
            DWORD written = 0;
            // The cap also keeps the size within a DWORD: 150000 bytes go out as 65536, 65536 and
            // 18928 when each write is taken whole.
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
            if (!::WriteFile(m_input.get(), bytes.data(), chunk, &written, nullptr) ||
                written == 0 || Failed())
                return Fail();
            bytes.remove_prefix(written);
        }
        return true;
    }

    bool Read(std::size_t count, std::string& into, Deadline deadline) override {
        if (Failed()) return false;
        const DeadlineTimer timer(*this, deadline);
        const std::size_t start = into.size();
        // Room for the full count is made first and cut back to what arrived. With 10 bytes in
        // `into` and 100 asked for, a pipe that breaks after 40 leaves 50 bytes and gives false.
        into.resize(start + count);
        std::size_t got = 0;
        while (got < count) {
            DWORD read = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - got, 1 << 20));
            if (!::ReadFile(m_output.get(), into.data() + start + got, chunk, &read, nullptr) ||
                read == 0 || Failed()) {
                // The end of the output counts as a failure too, so asking for more than the child
                // writes stops it if it still runs.
                Fail();
                break;
            }
            got += read;
        }
        into.resize(start + got);
        return got == count;
    }

    ChildEnd Finish(Deadline deadline) override {
        // Closing our end is how the child sees the end of its input; one that reads to the end
        // would otherwise wait until the deadline.
        m_input.reset();
        if (::WaitForSingleObject(m_process.get(), MillisecondsUntil(deadline)) != WAIT_OBJECT_0) {
            Stop();
            ::WaitForSingleObject(m_process.get(), 5000);
        }
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.get(), &code);
        const std::lock_guard lock(m_mutex);
        // Asked first, because a job ended by Stop leaves exit code 1, which would otherwise pass
        // for the child's own exit.
        if (m_stopped) return {ChildEnd::Kind::Ended, static_cast<int>(code)};
        if (EndedBySystem(code)) return {ChildEnd::Kind::Killed, static_cast<int>(code)};
        return {ChildEnd::Kind::Exited, static_cast<int>(code)};
    }

    void Stop() override {
        const std::lock_guard lock(m_mutex);
        // Set even when the child has already ended, so later reads and writes are refused.
        // Holding the lock across the check and the ending keeps the timer's thread and the caller
        // from both doing it.
        m_failed = true;
        // A child that has ended already tells how it ended.
        if (!m_stopped && ::WaitForSingleObject(m_process.get(), 0) != WAIT_OBJECT_0) {
            // Its pipes break, so a read or write blocked on them returns.
            ::TerminateJobObject(m_job.get(), 1);
            m_stopped = true;
        }
    }

private:
    // Ends the child at the deadline from the system's timer thread, so that a blocked read or
    // write returns then.
    class DeadlineTimer {
    public:
        DeadlineTimer(WindowsChild& child, Deadline deadline) {
            // Without a timer a blocked call might never return, so the child is stopped at once
            // and the caller's Failed check reports it.
            if (!::CreateTimerQueueTimer(&m_timer, nullptr, &DeadlineTimer::Fire, &child,
                                         MillisecondsUntil(deadline), 0, WT_EXECUTEONLYONCE))
                child.Stop();
        }
        // Must not run with m_mutex held: the callback it waits for takes that mutex in Stop.
        ~DeadlineTimer() {
            // Waits for a callback under way.
            if (m_timer) ::DeleteTimerQueueTimer(nullptr, m_timer, INVALID_HANDLE_VALUE);
        }
        DeadlineTimer(const DeadlineTimer&) = delete;
        DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    private:
        static void CALLBACK Fire(void* child, BOOLEAN) {
            static_cast<WindowsChild*>(child)->Stop();
        }
        HANDLE m_timer = nullptr;
    };

    bool Failed() {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

    bool Fail() {
        Stop();
        return false;
    }

    win::Handle m_job;
    win::Handle m_process;
    win::Handle m_input;
    win::Handle m_output;
    std::mutex m_mutex;
    bool m_failed = false;
    // True only when Stop found the child running and ended it, unlike m_failed, which any failure
    // sets.
    bool m_stopped = false;
};

// A job that ends its processes when its last handle closes (the program's end included) and
// holds each to the limits.
win::Handle LimitedJob(const ChildLimits& limits) {
    win::Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) return {};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    // Dying on an unhandled exception avoids an error dialog that would hold the child open, and
    // leaves the exception's status for EndedBySystem to recognise.
    info.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (limits.memoryBytes > 0) {
        info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        info.ProcessMemoryLimit = static_cast<SIZE_T>(limits.memoryBytes);
    }
    if (limits.cpuSeconds > 0) {
        info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
        // Counted in units of 100 ns, so 5 seconds become 50,000,000. Only time in user mode
        // counts, and a limit of zero sets none.
        info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
            static_cast<LONGLONG>(limits.cpuSeconds) * 10'000'000;
    }
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &info,
                                   sizeof info))
        return {};
    return job;
}

class WindowsChildProcesses final : public ChildProcesses {
public:
    std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments,
                                        const ChildLimits& limits) override {
        if (!program.is_absolute()) return nullptr;
        std::wstring line = QuoteProgramName(program.native());
        if (line.empty()) return nullptr;
        for (const std::string& argument : arguments) {
            // Plain ASCII can be widened byte by byte as below. A NUL would cut the command line
            // short, and bytes from 0x80 up would need a code page.
            if (!std::all_of(argument.begin(), argument.end(),
                             [](char c) { return c > 0 && c < 0x7f; }))
                return nullptr;
            line += L" " + QuoteArgument(std::wstring(argument.begin(), argument.end()));
        }
        win::Handle job = LimitedJob(limits);
        if (!job) return nullptr;

        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE ourInput = nullptr;
        HANDLE ourOutput = nullptr;
        HANDLE childOutput = nullptr;
        if (!::CreatePipe(&childInput, &ourInput, &inherited, 1 << 20)) return nullptr;
        win::Handle childIn(childInput);
        win::Handle ourIn(ourInput);
        if (!::CreatePipe(&ourOutput, &childOutput, &inherited, 1 << 20)) return nullptr;
        win::Handle ourOut(ourOutput);
        win::Handle childOut(childOutput);
        ::SetHandleInformation(ourIn.get(), HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(ourOut.get(), HANDLE_FLAG_INHERIT, 0);

        // The child inherits its two pipe ends and nothing else of ours.
        SIZE_T listSize = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
        // The call above only reports the size needed; the list is set up in this buffer by the
        // next one.
        std::vector<char> listBytes(listSize);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &listSize)) return nullptr;
        // The attribute list keeps a pointer to this array, not a copy, so it must outlive the
        // process creation.
        HANDLE handles[] = {childIn.get(), childOut.get()};
        const bool listed = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                        handles, sizeof handles, nullptr, nullptr);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = childIn.get();
        startup.StartupInfo.hStdOutput = childOut.get();
        startup.StartupInfo.hStdError = nullptr;
        startup.lpAttributeList = list;
        // CreateProcessW may write into its command line, so it gets a buffer of its own with a
        // terminator.
        std::vector<wchar_t> writable(line.begin(), line.end());
        writable.push_back(L'\0');
        PROCESS_INFORMATION started{};
        // Suspended until it is in the job, so that it runs no instruction outside the limits.
        const bool created =
            listed &&
            ::CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, TRUE,
                             CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                             nullptr, nullptr, &startup.StartupInfo, &started);
        ::DeleteProcThreadAttributeList(list);
        if (!created) return nullptr;
        win::Handle process(started.hProcess);
        const win::Handle thread(started.hThread);
        // Outside the job, closing the job's handle would not end the suspended process, so it is
        // ended directly.
        if (!::AssignProcessToJobObject(job.get(), process.get())) {
            ::TerminateProcess(process.get(), 1);
            return nullptr;
        }
        ::ResumeThread(thread.get());
        // Our copies of the child's pipe ends close on return. If its output end stayed open here,
        // a read would not notice that the child had gone.
        return std::make_unique<WindowsChild>(std::move(job), std::move(process), std::move(ourIn),
                                              std::move(ourOut));
    }
};

}  // namespace

std::unique_ptr<ChildProcesses> CreateChildProcesses() {
    return std::make_unique<WindowsChildProcesses>();
}

}  // namespace qelv
