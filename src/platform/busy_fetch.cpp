/*
 * Runs a blocking page fetch on a worker thread while a local event loop keeps the application's
 * windows alive. For that time a filter on the application drops user input and a busy cursor
 * shows; both are undone before the result is returned.
 */
#include "platform/busy_fetch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QThread>
#include <thread>

namespace qelv {
namespace {

// Swallows what would let the user start something while the fetch runs.
class InputBlocker final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            case QEvent::Close:
                // A close event starts out accepted, so swallowing it alone would let the window
                // close.
                event->ignore();
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

}  // namespace

PageResult FetchWhileBusy(HttpClient& client, std::string_view url) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application, or on another thread than its own, the fetch simply blocks the
    // caller.
    if (app == nullptr || app->thread() != QThread::currentThread()) return client.Get(url);

    InputBlocker blocker;
    app->installEventFilter(&blocker);
    const bool gui = qobject_cast<QGuiApplication*>(app) != nullptr;
    if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));

    QEventLoop loop;
    PageResult result;
    std::thread worker([&] {
        result = client.Get(url);
        // Queued to the loop's thread: if the fetch ends before exec starts, the quit waits there
        // and is not lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker uses result and loop by reference, so it must have ended before either is read or
    // destroyed.
    worker.join();

    if (gui) QGuiApplication::restoreOverrideCursor();
    app->removeEventFilter(&blocker);
    return result;
}

}  // namespace qelv
