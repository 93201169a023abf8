#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace qelv {

// Starts a thread that runs `work`, or throws std::system_error when the system gives none.
// Injected where the client starts its worker threads, so that tests can make it fail.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

inline std::thread StartThread(std::function<void()> work) { return std::thread(std::move(work)); }

// The one way the window hands work to a thread: work that may block (the network, a renderer)
// runs off the window's thread, and what it hands back runs on its owner's thread. The rules:
// - What the work hands back runs on the owner's thread, in order, and only while the task is
//   kept: once it is dropped (Drop, Start again, or destroyed with its owner) nothing more of it
//   runs, and the work may ask Dropped() to stop early.
// - `finished` runs after everything the work handed back, with the exception that ended the work
//   if one did; not at all once the task is dropped.
// - A thread whose work has ended is joined before `finished` runs (it is only leaving, and a
//   thread started while another leaves on its own was seen never to run under Wine). A dropped
//   task's thread is never waited for: it ends on its own, and the program ends without waiting
//   for it (platform/program_end.h).
// Owner's thread only, but for Work, which the work's thread uses.
class BackgroundTask {
public:
    class Work;
    using Finished = std::function<void(std::exception_ptr error)>;

    BackgroundTask() = default;
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Drops the task's earlier work, then runs `work` on a thread from `threads`; its hand-backs
    // and `finished` are posted to `owner`, which lives on this thread and outlives the task (the
    // task is its member, say). Throws the starter's std::system_error when no thread can be had:
    // then nothing runs.
    void Start(QObject* owner, const ThreadStarter& threads, std::function<void(const Work&)> work,
               Finished finished = {});
    // Nothing the running work hands back runs any more; its thread is left to end on its own.
    void Drop();
    // Whether work was started and neither finished nor was dropped.
    bool Running() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// What the work's thread holds of its task.
class BackgroundTask::Work {
public:
    explicit Work(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    // Runs `step` on the owner's thread, unless the task is dropped by then.
    void HandBack(std::function<void()> step) const;
    bool Dropped() const;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace qelv
