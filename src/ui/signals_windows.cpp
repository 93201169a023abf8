// Windows sends no signals: the end of the session (log off, shut down) asks each program to
// commit its data first, and the window then closes as by its close button, saving its settings.
#include <QGuiApplication>
#include <QSessionManager>

#include "ui/signals.h"

namespace qelv {

CloseOnSignals::CloseOnSignals(QWidget& window) : m_window(window) {
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { m_window.close(); });
}

CloseOnSignals::~CloseOnSignals() = default;

void CloseOnSignals::Receive() {}

}  // namespace qelv
