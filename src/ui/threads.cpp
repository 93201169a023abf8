#include "ui/threads.h"

#include <QMetaObject>
#include <atomic>
#include <mutex>
#include <utility>

namespace qelv {

struct BackgroundTask::State : std::enable_shared_from_this<State> {
    std::atomic<bool> dropped{false};
    // Cleared when the task is dropped, under the lock, so that nothing is posted to an owner
    // that has gone: its queued events go with it.
    std::mutex ownerMutex;
    QObject* owner = nullptr;
    std::thread thread;
    bool ended = false;  // the owner's thread: `finished` has run, or the work ended without one

    void Post(std::function<void()> step) {
        const std::lock_guard lock(ownerMutex);
        if (owner == nullptr) return;
        QMetaObject::invokeMethod(
            owner,
            [self = shared_from_this(), step = std::move(step)] {
                if (!self->dropped) step();
            },
            Qt::QueuedConnection);
    }
};

BackgroundTask::~BackgroundTask() { Drop(); }

void BackgroundTask::Start(QObject* owner, const ThreadStarter& threads,
                           std::function<void(const Work&)> work, Finished finished) {
    Drop();
    auto state = std::make_shared<State>();
    state->owner = owner;
    state->thread = threads([state, work = std::move(work), finished = std::move(finished)] {
        std::exception_ptr error;
        try {
            work(Work(state));
        } catch (...) {
            error = std::current_exception();
        }
        state->Post([state, error, finished] {
            // Only leaving: its work has returned.
            if (state->thread.joinable()) state->thread.join();
            state->ended = true;
            if (finished) finished(error);
        });
    });
    m_state = std::move(state);
}

void BackgroundTask::Drop() {
    if (!m_state) return;
    m_state->dropped = true;
    {
        const std::lock_guard lock(m_state->ownerMutex);
        m_state->owner = nullptr;
    }
    // Never waited for: a fetch may take its time-outs, a renderer its deadline.
    if (m_state->thread.joinable()) m_state->thread.detach();
    m_state.reset();
}

bool BackgroundTask::Running() const { return m_state && !m_state->ended; }

void BackgroundTask::Work::HandBack(std::function<void()> step) const {
    m_state->Post(std::move(step));
}

bool BackgroundTask::Work::Dropped() const { return m_state->dropped; }

}  // namespace qelv
