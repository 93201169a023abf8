#include "ui/busy_fetch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <system_error>
#include <thread>

namespace qelv {
namespace {

bool IsBlockedKind(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// Swallows what would let the user start something in the windows that were up when the fetch
// began. A window that opens during the fetch (a page's alert box, say) is left alone: its own
// loop runs inside the fetch's, so blocking it would hold both forever.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(bool gui) : m_gui(gui) {
        if (!m_gui) return;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) m_owned.append(window);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsBlockedKind(event->type()) || !Blocks(watched)) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::Close) event->ignore();
        return true;
    }

private:
    bool Blocks(QObject* watched) const {
        if (!m_gui) return true;
        if (watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            while (window->parent() != nullptr) window = window->parent();
            return Owned(window);
        }
        // Widgets and other receivers get their input through a window. While a modal window
        // that opened during the fetch is up, Qt itself keeps ours inert, and that one must work.
        QWindow* modal = QGuiApplication::modalWindow();
        return modal == nullptr || Owned(modal);
    }

    // By identity: a window that opens later may be given the address of one closed meanwhile.
    bool Owned(const QWindow* window) const {
        for (const QPointer<QWindow>& owned : m_owned) {
            if (owned == window) return true;
        }
        return false;
    }

    bool m_gui;
    QList<QPointer<QWindow>> m_owned;
};

}  // namespace

PageResult FetchWhileBusy(HttpClient& client, std::string_view url, const BodyRule& rule,
                          const ThreadStarter& start) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->thread() != QThread::currentThread()) return client.Fetch(url, rule);

    const bool gui = qobject_cast<QGuiApplication*>(app) != nullptr;
    InputBlocker blocker(gui);
    app->installEventFilter(&blocker);
    if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));

    QEventLoop loop;
    PageResult result;
    std::thread worker;
    try {
        worker = start([&] {
            result = client.Fetch(url, rule);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error& error) {
        result.status = PageResult::Status::SessionFailed;
        result.error = error.code().value();
    }
    if (worker.joinable()) {
        loop.exec();
        worker.join();
    }

    if (gui) QGuiApplication::restoreOverrideCursor();
    app->removeEventFilter(&blocker);
    return result;
}

}  // namespace qelv
