// The window while the login's GET runs: what the user does to it is dropped, but a window that
// opens meanwhile (a page's alert box) works, and the fetch returns once it is gone.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <system_error>
#include <thread>

#include "platform/backends.h"
#include "support/service_suite.h"
#include "test_window.h"
#include "ui/busy_http_client.h"

namespace {

using namespace std::chrono_literals;
using qelv::PageResult;

class BusyFetchTest : public WindowFixture {
protected:
    // Every fetch waits until the test lets it go.
    void SetUp() override {
        http->held = true;
        http->otherwise = {.status = PageResult::Status::Ok, .body = "finish:info=held"};
    }

    // Runs `meanwhile` from inside the window's fetch, then lets the fetch end.
    PageResult FetchWhile(TestedWindow& w, const std::function<void()>& meanwhile,
                          const qelv::BusyWindow& busyWindow = {}) {
        QTimer::singleShot(50, &w, [&] {
            meanwhile();
            http->Release();
        });
        qelv::BusyHttpClient busy(http, services.threads, busyWindow);
        return busy.Get("http://127.0.0.1:1/login/rcheckpass.php");
    }
};

// ---- No worker thread can be had ----------------------------------------------------------------

TEST_F(BusyFetchTest, WorkerThatCannotStartLeavesTheWindowUsable) {
    services.threads = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("judy"));
    w.edPass->setText(QStringLiteral("secret"));
    QTest::mouseClick(w.ImageLogin, Qt::LeftButton);

    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs->boxes,
              QStringList{QStringLiteral("notice:Error (Open Connection) : %1").arg(EAGAIN)});
    ASSERT_TRUE(w.isVisible());
    w.edUser->clear();
    QTest::keyClicks(w.edUser, QStringLiteral("ok"));
    EXPECT_EQ(w.edUser->text(), QStringLiteral("ok"));
}

// ---- Input to the window is dropped -----------------------------------------------------------

struct InputRow {
    const char* name;
    std::function<void(TestedWindow&)> act;
};

void PrintTo(const InputRow& row, std::ostream* os) { *os << row.name; }

class DroppedInput : public BusyFetchTest, public testing::WithParamInterface<InputRow> {};

TEST_P(DroppedInput, LeavesTheWindowAsItWas) {
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("judy"));
    w.edUser->setFocus();

    const PageResult result = FetchWhile(w, [&] { GetParam().act(w); });

    EXPECT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(w.edUser->text(), QStringLiteral("judy"));
    EXPECT_TRUE(w.isVisible());
}

void Drop(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

const InputRow kInputRows[] = {
    {"Keys", [](TestedWindow& w) { QTest::keyClicks(w.edUser, QStringLiteral("x")); }},
    {"KeysThroughTheWindow", [](TestedWindow& w) { QTest::keyClick(w.windowHandle(), Qt::Key_X); }},
    {"InputMethodCommit",
     [](TestedWindow& w) {
         // What a Chinese input method sends when a character is chosen.
         QInputMethodEvent event;
         event.setCommitString(QStringLiteral("张"));
         QCoreApplication::sendEvent(w.edUser, &event);
     }},
    {"DroppedText", [](TestedWindow& w) { Drop(w.edUser, QStringLiteral("mallory")); }},
    {"Close", [](TestedWindow& w) { EXPECT_FALSE(w.close()); }},
    {"CloseThroughTheWindow", [](TestedWindow& w) { EXPECT_FALSE(w.windowHandle()->close()); }},
};

INSTANTIATE_TEST_SUITE_P(BusyFetch, DroppedInput, testing::ValuesIn(kInputRows),
                         [](const testing::TestParamInfo<InputRow>& row) {
                             return std::string(row.param.name);
                         });

// ---- The window's close stays open
// ---------------------------------------------------------------

class CloseDuringFetch : public BusyFetchTest, public testing::WithParamInterface<InputRow> {};

// Each way to close reaches the window's handler once; the rest of the input is still dropped.
TEST_P(CloseDuringFetch, ReachesTheWindowsHandler) {
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("judy"));
    int closes = 0;
    const PageResult result = FetchWhile(
        w,
        [&] {
            GetParam().act(w);
            QTest::keyClicks(w.edUser, QStringLiteral("x"));
            QTest::mouseClick(w.ImageLogin, Qt::LeftButton);
        },
        qelv::BusyWindow{[&] { ++closes; }, w.ImageClose});

    EXPECT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(w.edUser->text(), QStringLiteral("judy"));
    EXPECT_TRUE(w.isVisible()) << "the handler decides what a close does";
}

const InputRow kCloseRows[] = {
    {"CloseFaceClicked",
     [](TestedWindow& w) {
         QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                           w.ImageClose->mapTo(&w, w.ImageClose->rect().center()));
     }},
    {"WindowManagersClose", [](TestedWindow& w) { w.windowHandle()->close(); }},
    {"WidgetClosed", [](TestedWindow& w) { w.close(); }},
};

INSTANTIATE_TEST_SUITE_P(BusyFetch, CloseDuringFetch, testing::ValuesIn(kCloseRows),
                         [](const testing::TestParamInfo<InputRow>& row) {
                             return std::string(row.param.name);
                         });

// ---- A modal box that opens during the fetch ----------------------------------------------------

struct BoxRow {
    const char* name;
    bool onTheWindow;  // the box's parent is the main window, as a page's alert box has it
    std::function<void(QMessageBox&)> dismiss;
};

void PrintTo(const BoxRow& row, std::ostream* os) { *os << row.name; }

class BoxDuringFetch : public BusyFetchTest, public testing::WithParamInterface<BoxRow> {};

TEST_P(BoxDuringFetch, CanBeDismissedAndTheFetchReturns) {
    const BoxRow& row = GetParam();
    TestedWindow& w = Show();
    bool forced = false;
    bool mainWindowClosed = true;

    const PageResult result = FetchWhile(w, [&] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("alert() of the page"), QMessageBox::Ok,
                        row.onTheWindow ? &w : nullptr);
        QTimer::singleShot(100, &box, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30000));
            // The main window still refuses to close while the box is up.
            mainWindowClosed = w.windowHandle()->close();
            row.dismiss(box);
        });
        // A box that takes no input would hold the fetch for good. Hiding ends its loop without
        // the close event that done() sends and a blocker would eat.
        QTimer::singleShot(60000, &box, [&] {
            forced = true;
            box.hide();
        });
        box.exec();
    });

    EXPECT_FALSE(forced) << "the box took no input";
    EXPECT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_FALSE(mainWindowClosed);
    ASSERT_TRUE(w.isVisible());

    // Afterwards the window takes input again.
    w.edUser->clear();
    QTest::keyClicks(w.edUser, QStringLiteral("ok"));
    EXPECT_EQ(w.edUser->text(), QStringLiteral("ok"));
}

void ClickOk(QMessageBox& box) {
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    QTest::mouseClick(box.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      ok->mapTo(&box, ok->rect().center()));
}

const BoxRow kBoxRows[] = {
    {"EscapeKey", true,
     [](QMessageBox& box) { QTest::keyClick(box.windowHandle(), Qt::Key_Escape); }},
    {"EnterKey", true,
     [](QMessageBox& box) { QTest::keyClick(box.windowHandle(), Qt::Key_Return); }},
    {"OkClicked", true, ClickOk},
    {"WindowClosed", true, [](QMessageBox& box) { box.windowHandle()->close(); }},
    {"WithoutParentOkClicked", false, ClickOk},
};

INSTANTIATE_TEST_SUITE_P(BusyFetch, BoxDuringFetch, testing::ValuesIn(kBoxRows),
                         [](const testing::TestParamInfo<BoxRow>& row) {
                             return std::string(row.param.name);
                         });

// A real fetch that stalls: the event loop goes on meanwhile.
class BusyFetchAgainstService : public qelv::test::ServiceSuite {};

TEST_F(BusyFetchAgainstService, KeepsEventsFlowing) {
    ASSERT_TRUE(service->PushReply(
        {{QStringLiteral("fault"), QStringLiteral("stall_body")}, {QStringLiteral("seconds"), 3}}));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start();
    const PageResult result =
        qelv::FetchWhileBusy(qelv::CreateHttpClient({2000ms, 1s}), service->CheckPassUrl(),
                             qelv::HttpClient::kLoginBody);
    EXPECT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_GT(ticks, 0);
}

}  // namespace
