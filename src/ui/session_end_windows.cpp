// Windows sends no signals. Before the session ends (logging off, shutting down) the system asks
// every program whether it may end, and Qt asks for the data to be committed; but another program
// may still refuse, and the session then goes on as before. So the settings are saved there, and
// nothing more. Only when the session really ends does Qt announce the quit (WM_ENDSESSION with
// its flag set); the system may end the process as soon as that message is answered, so the window
// ends its session right there (saving again, even in the middle of a login) and every loop is
// left, a login's wait included.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>

#include "ui/main.h"
#include "ui/session_end.h"

namespace qelv {

CloseOnSignals::CloseOnSignals(TwinMain& window) : m_window(window) {
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { m_window.SaveWithoutBoxes(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Also announced when the loop ends after the window has closed (and saved) as usual.
        if (!m_window.isVisible()) return;
        m_window.EndSession();
        QCoreApplication::exit(0);
    });
}

CloseOnSignals::~CloseOnSignals() = default;

void CloseOnSignals::Receive() {}

}  // namespace qelv
