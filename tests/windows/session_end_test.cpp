// The end of a Windows session as the system tells it to a program: first it asks whether the
// session may end (WM_QUERYENDSESSION), then it says whether it does (WM_ENDSESSION). Another
// program may cancel the logoff in between: this one must then go on as before, and end only when
// the session really ends, with its settings saved and no page opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/settings_file.h"
#include "test_window.h"
#include "ui/session_end.h"

namespace {

LRESULT Tell(QWidget& window, UINT message, WPARAM wParam) {
    return ::SendMessageW(reinterpret_cast<HWND>(window.winId()), message, wParam,
                          ENDSESSION_LOGOFF);
}

std::string SavedUser(const std::filesystem::path& folder) {
    return qelv::CreateSettingsFile(folder)->Load().ReadString("setup", "user", "(none)");
}

struct SessionRow {
    const char* name;
    // The logoff comes while the login waits for the service's reply, else while nothing runs.
    bool duringLogin;
};

void PrintTo(const SessionRow& row, std::ostream* os) { *os << row.name; }

class SessionEnd : public testing::TestWithParam<SessionRow> {};

TEST_P(SessionEnd, CancelledLogoffGoesOnAndTheRealOneEndsTheProgram) {
    const SessionRow& row = GetParam();
    auto dialogs = std::make_shared<RecordingDialogs>();
    // Were it let go, the reply would open pages.
    HeldLogin login(
        "<!-----begin----->finish:login_url=http://main.test/login/rlogins.php,"
        "open_url=http://main.test/news.php<!-----end----->",
        dialogs);
    const std::unique_ptr<TestedWindow> shown = login.ShowWindow();
    TestedWindow& window = *shown;
    auto [http, pages, probes] = std::tie(login.http, login.launcher, login.probes);
    qelv::CloseOnSignals sessionEnd(window);

    LRESULT mayEnd = FALSE;
    std::string savedWhenAsked;
    bool visibleAfterTheCancel = false;
    bool wentOn = false;
    const auto logoff = [&] {
        mayEnd = Tell(window, WM_QUERYENDSESSION, 0);
        savedWhenAsked = SavedUser(probes->settingsFolder);
        Tell(window, WM_ENDSESSION, FALSE);
        visibleAfterTheCancel = window.isVisible();
        // Runs only while the program's loops still run.
        QTimer::singleShot(0, &window, [&] {
            wentOn = true;
            window.edUser->setText(QStringLiteral("zhou"));
            Tell(window, WM_QUERYENDSESSION, 0);
            Tell(window, WM_ENDSESSION, TRUE);
        });
    };
    if (row.duringLogin) {
        http->onFetch = [&](std::string_view) {
            QMetaObject::invokeMethod(&window, logoff, Qt::QueuedConnection);
        };
        QTimer::singleShot(0, &window,
                           [&window] { QTest::mouseClick(window.ImageLogin, Qt::LeftButton); });
    } else {
        http->Release();
        QTimer::singleShot(0, &window, logoff);
    }
    const int code = RunUntilTheProgramEnds();
    http->Release();

    EXPECT_EQ(mayEnd, TRUE);
    EXPECT_EQ(savedWhenAsked, "judy");
    EXPECT_TRUE(visibleAfterTheCancel);
    EXPECT_TRUE(wentOn) << "the cancelled logoff ended the program";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(SavedUser(probes->settingsFolder), "zhou");
    EXPECT_TRUE(pages->opened.empty()) << pages->opened.front();
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, SessionEnd,
                         testing::Values(SessionRow{"Idle", false},
                                         SessionRow{"DuringALogin", true}),
                         [](const testing::TestParamInfo<SessionRow>& row) {
                             return row.param.name;
                         });

}  // namespace
