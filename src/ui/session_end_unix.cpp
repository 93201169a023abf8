#include "ui/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "ui/main.h"

namespace qelv {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};

// A session manager may send SIGTERM and SIGHUP one right after the other: the second must not
// end the program before the first one's save has run. Once it has, a signal ends it at once; a
// program whose window never gets to the save still ends, kSaveChance after the second signal.
enum Stage : std::sig_atomic_t { kWaiting, kSaving, kSaved };
volatile std::sig_atomic_t g_stage = kWaiting;
volatile std::sig_atomic_t g_first = 0;
constexpr unsigned kSaveChanceSeconds = 10;

extern "C" void OnSaveChanceOver(int) { _exit(128 + g_first); }

// Async-signal-safe only: a write to the pipe, an alarm, or _exit.
extern "C" void OnSignal(int number) {
    if (g_stage == kSaved) _exit(128 + number);
    if (g_stage == kSaving) {
        alarm(kSaveChanceSeconds);
        return;
    }
    g_stage = kSaving;
    g_first = number;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void SetAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The handlers do not interrupt one another.
    for (int number : kSignals) sigaddset(&action.sa_mask, number);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) sigaction(number, &action, nullptr);
    action.sa_handler = handler == SIG_DFL ? SIG_DFL : OnSaveChanceOver;
    sigaction(SIGALRM, &action, nullptr);
}

}  // namespace

CloseOnSignals::CloseOnSignals(TwinMain& window) : m_window(window) {
    if (g_pipe[0] != -1) throw std::logic_error("CloseOnSignals: one at a time");
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("CloseOnSignals: no pipe");
    g_stage = kWaiting;
    g_first = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseOnSignals::Receive);
    SetAction(OnSignal);
}

CloseOnSignals::~CloseOnSignals() {
    alarm(0);
    SetAction(SIG_DFL);
    delete m_notifier;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CloseOnSignals::Receive() {
    unsigned char byte = 0;
    while (read(g_pipe[0], &byte, 1) == 1) {
        if (!m_caught) m_caught = byte;
    }
    if (!m_caught) return;
    m_notifier->setEnabled(false);
    // A close would wait for a login's reply, which may never come.
    m_window.EndSession();
    g_stage = kSaved;
    // Leaves every loop, a login's wait and a message box's included.
    QCoreApplication::exit(128 + m_caught);
}

}  // namespace qelv
