#include "ui/busy_fetch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "ui/threads.h"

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
    InputBlocker(bool gui, const BusyWindow& busy) : m_gui(gui), m_busy(busy) {
        if (!m_gui) return;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) m_owned.append(window);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsBlockedKind(event->type()) || !Blocks(watched) || ReachesClose(watched, event)) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::Close) {
            event->ignore();
            if (m_busy.close) m_busy.close();
        }
        return true;
    }

private:
    // The ways to the window's close that stay open: the mouse on its close control, and Alt+F4,
    // which Windows turns into a close once the window has not taken the key.
    bool ReachesClose(QObject* watched, QEvent* event) const {
        if (!m_busy.close) return false;
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                return key->key() == Qt::Key_F4 && key->modifiers() == Qt::AltModifier;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                const QWidget* control = m_busy.closeControl;
                if (control == nullptr || !control->isVisible()) return false;
                if (watched == control) return true;
                if (!watched->isWindowType()) return false;
                const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
                return control->rect().contains(control->mapFromGlobal(at.toPoint()));
            }
            default:
                return false;
        }
    }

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
    BusyWindow m_busy;
    QList<QPointer<QWindow>> m_owned;
};

}  // namespace

PageResult FetchWhileBusy(std::shared_ptr<HttpClient> client, std::string_view url,
                          const BodyRule& rule, const ThreadStarter& start,
                          const BusyWindow& window) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->thread() != QThread::currentThread())
        return client->Fetch(url, rule);

    const bool gui = qobject_cast<QGuiApplication*>(app) != nullptr;
    InputBlocker blocker(gui, window);
    app->installEventFilter(&blocker);
    if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    const auto restore = qScopeGuard([&] {
        if (gui) QGuiApplication::restoreOverrideCursor();
        app->removeEventFilter(&blocker);
    });

    QEventLoop loop;
    std::optional<PageResult> result;
    std::exception_ptr error;
    bool finished = false;
    // After the loop: it is the owner of what the fetch hands back.
    BackgroundTask fetch;
    try {
        fetch.Start(
            &loop, start,
            [client = std::move(client), url = std::string(url), rule,
             &result](const BackgroundTask::Work& work) {
                PageResult fetched = client->Fetch(url, rule);
                work.HandBack([&result, fetched = std::move(fetched)]() mutable {
                    result = std::move(fetched);
                });
            },
            [&](std::exception_ptr failure) {
                error = failure;
                finished = true;
                loop.quit();
            });
    } catch (const std::system_error& failure) {
        PageResult failed;
        failed.status = PageResult::Status::SessionFailed;
        failed.error = failure.code().value();
        return failed;
    }
    loop.exec();
    // Only the application's own exit ends the loop before the reply: the program is ending,
    // and what the reply would have started must not run.
    if (!finished) throw SilentAbort{};
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

}  // namespace qelv
