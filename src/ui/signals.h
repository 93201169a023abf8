#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>

namespace qelv {

// Closes the window as its close button does when the session ends (SIGTERM, SIGHUP) or the user
// interrupts (SIGINT), so its settings are saved. The handler only writes to a pipe; the window
// closes in Qt's event loop. A second signal while closing ends the program at once. One at a
// time; the destructor restores the default actions.
class CloseOnSignals : public QObject {
public:
    explicit CloseOnSignals(QWidget& window);
    ~CloseOnSignals() override;
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

    // The signal that closed the window; 0 while none has.
    int caughtSignal() const { return m_caught; }

private:
    void Receive();

    QWidget& m_window;
    QSocketNotifier* m_notifier = nullptr;
    int m_caught = 0;
};

}  // namespace qelv
