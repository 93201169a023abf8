#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace qelv {

class TwinMain;

// Ends the program with its settings saved when the session ends. On Unix: SIGTERM, SIGHUP
// (logging out) or SIGINT (the user interrupts); the handler only writes to a pipe, and in Qt's
// event loop the window ends its session (saving at once, even in the middle of a login) and every
// loop is left, so the program ends at once with 128 + the signal's number. A further signal ends
// the program at once, but not before that save has run. On Windows: the session manager's requests
// (see session_end_windows.cpp). One at a time; the destructor restores the default actions.
class CloseOnSignals : public QObject {
public:
    explicit CloseOnSignals(TwinMain& window);
    ~CloseOnSignals() override;
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

    // The signal that ended the program; 0 while none has.
    int caughtSignal() const { return m_caught; }

private:
    void Receive();

    TwinMain& m_window;
    QSocketNotifier* m_notifier = nullptr;
    int m_caught = 0;
};

}  // namespace qelv
