// The whole login, driven through the window as a user would, against the reference service on
// loopback and a fake browser executable.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/PublicFunc.h"
#include "core/browsers.h"
#include "core/login_messages.h"
#include "platform/backends.h"
#include "support/fake_browser.h"
#include "support/loopback_socket.h"
#include "support/reference_service.h"
#include "support/scoped_environment.h"
#include "test_window.h"
#include "ui/gbk.h"
#include "ui/message_filter.h"

namespace {

using namespace std::chrono_literals;
using qelv::test::FakeBrowser;
using qelv::test::ReferenceService;

QString Notice(const QString& text) { return QStringLiteral("notice:") + text; }
QString NoticeOf(std::string_view gbk) { return Notice(qelv::FromGbk(gbk)); }
QString MessageOf(std::string_view gbk) { return QStringLiteral("message:") + qelv::FromGbk(gbk); }

// Spelt out: the rows below are made before main() hands the bridges their codec (the GBK of the
// core's text is held to this one in gbk_test.cpp).
const QString kNetworkError =
    Notice(QStringLiteral("验证用户发生网络连接错误,请重试或联系管理员!"));

QString Str(const QJsonObject& object, const char* key) {
    return object.value(QString::fromLatin1(key)).toString();
}

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// Types the text into the box: plain keys for Latin-1, the text of the key event (as an input
// method sends it) for anything else.
void Type(QLineEdit* box, const QString& text) {
    box->clear();
    // Qt's Wayland plugin crashes on key events when the compositor has no keyboard, as the
    // headless one of the tests has not: there the text is put in as a paste would.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        box->insert(text);
        return;
    }
    bool latin1 = true;
    for (QChar c : text) latin1 = latin1 && c.unicode() < 0x100;
    if (latin1) {
        QTest::keyClicks(box, text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) one += text.at(++i);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

class LoginWindowTest : public WindowFixture {
protected:
    static void SetUpTestSuite() {
        m_service = new ReferenceService;
        if (!m_service->Start()) m_startError = QString::fromStdString(m_service->Error());
    }
    static void TearDownTestSuite() {
        delete m_service;
        m_service = nullptr;
    }

    void SetUp() override {
        ASSERT_GT(m_service->Port(), 0) << m_startError.toStdString();
        ASSERT_TRUE(m_service->Reset());
        ASSERT_TRUE(browser.Valid());
        // Starts go on to the real launcher, so that the fake browser runs; the desktop's default
        // browser is never started from a test.
        launcher->real = qelv::CreateBrowserLauncher();
        // What exists and the dialog's pattern are this system's; the paths in `scripts` are taken
        // for scripts, which this system starts through no interpreter.
        browserFiles->real = qelv::CreateBrowserFiles();
    }

    ReferenceService& Service() { return *m_service; }
    qelv::Config Config() const { return m_service->CreateConfig(); }

    // The window on the service through the real fetch, the fake browser chosen, nothing
    // recorded yet.
    TestedWindow& ShowOnService(const qelv::Config& config, qelv::HttpTimeouts timeouts = {}) {
        services.http = qelv::CreateHttpClient(timeouts);
        TestedWindow& w = Show(config);
        w.EditState([&](qelv::ClientState& s) { s.browser = browser.Path(); });
        dialogs->boxes.clear();
        probes->calls.clear();
        return w;
    }
    TestedWindow& ShowOnService() { return ShowOnService(Config()); }

    void Login(TestedWindow& w, const QString& user, const QString& password) {
        Type(w.edUser, user);
        Type(w.edPass, password);
        ASSERT_EQ(w.edUser->text(), user);
        ASSERT_EQ(w.edPass->text(), password);
        QTest::mouseClick(w.ImageLogin, Qt::LeftButton);
    }

    // The one argument of the only browser start.
    std::string OnlyLaunch() {
        const std::vector<QByteArrayList> launches = browser.WaitForLaunches(1);
        EXPECT_EQ(launches.size(), 1u);
        if (launches.size() != 1) return {};
        EXPECT_EQ(launches[0].size(), 1) << "the URL must be the browser's one argument";
        return launches[0].isEmpty() ? std::string() : launches[0][0].toStdString();
    }

    // The settings file of the window's folder, as the next start would read it.
    std::string Stored(const char* key) {
        return qelv::CreateSettingsFile(probes->settingsFolder)
            ->Load()
            .ReadString("setup", key, "");
    }

    static ReferenceService* m_service;
    static QString m_startError;
    FakeBrowser browser;
};

ReferenceService* LoginWindowTest::m_service = nullptr;
QString LoginWindowTest::m_startError;

// ---- The check-pass request ----------------------------------------------------------------

TEST_F(LoginWindowTest, CheckPassRequestIsAcceptedByTheService) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:"));
    Login(w, QStringLiteral("  张三 "), QStringLiteral(" pa ss&=? "));

    const QJsonArray requests = Service().Requests(QStringLiteral("checkpass"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests[0].toObject();
    EXPECT_TRUE(request.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(request.value(QStringLiteral("problems")).toArray())
               .toJson()
               .toStdString();
    EXPECT_EQ(Str(request, "local"), QStringLiteral("127.0.0.1"));
    const QJsonObject params = request.value(QStringLiteral("params")).toObject();
    EXPECT_EQ(Str(params, "UserName"), QStringLiteral("张三"));
    EXPECT_EQ(Str(request, "password_md5").toLatin1(),
              QCryptographicHash::hash("pa ss&=?", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(Str(params, "PcId").toStdString(), w.State().pcId);
    EXPECT_EQ(w.State().pcId.size(), 32u);
    EXPECT_EQ(Str(params, "PcName").toStdString(), probes->name);
    EXPECT_EQ(Str(params, "cpuId").toStdString(), probes->cpu);
    EXPECT_EQ(Str(params, "hdId").toStdString(), probes->disk);
    EXPECT_EQ(Str(params, "netId").toStdString(), probes->net);
    EXPECT_EQ(Str(params, "Ver"), QStringLiteral("2.62"));
    EXPECT_EQ(Str(params, "PcType").toStdString(), w.State().pcType);
    // The identifiers are asked on the press, in this order.
    EXPECT_EQ(probes->calls,
              (std::vector<std::string>{"GetPcName", "GetCpuId", "GetDiskId", "GetNetId"}));
    // An empty command list: nothing happens and nothing is shown.
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ImageLogin->faceName(), QStringLiteral("imglogin"));
}

// ---- Browser-login URLs ----------------------------------------------------------------------

TEST_F(LoginWindowTest, LoginUrlOpensTheBrowserWithTheSignedQuery) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands(
        "finish:update_remote_server_time=1700000000,login_url={base}/login/rlogins.php"));
    Login(w, QStringLiteral(" alice "), QStringLiteral("secret"));

    const std::string url = OnlyLaunch();
    const std::string base = Service().BaseUrl() + "/login/rlogins.php?";
    ASSERT_EQ(url.substr(0, base.size()), base);
    EXPECT_EQ(url.find('='), std::string::npos) << "the Base64 padding is cut off";
    const QJsonObject verdict = Service().VerifyLoginUrl(url, "secret");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(verdict).toJson().toStdString();
    EXPECT_EQ(Str(verdict, "kind"), QStringLiteral("login_url"));
    const QJsonObject params = verdict.value(QStringLiteral("params")).toObject();
    const QByteArray query = QByteArray::fromHex(Str(verdict, "query_hex").toLatin1());
    EXPECT_EQ(query.toStdString(),
              "xb=2&UserName=alice&Time=1700000000&PcName=TESTPC&Ver=2.62"
              "&PcType=" +
                  w.State().pcType + "&Sign=" + Str(params, "Sign").toStdString());
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('|')).toStdString();

    // The browser's request is accepted by the service too.
    qelv::test::PlainGet(url);
    const QJsonArray logins = Service().Requests(QStringLiteral("login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins[0].toObject().value(QStringLiteral("valid")).toBool());
}

TEST_F(LoginWindowTest, LoginAUrlCarriesTheIdentifiersAndTheNewPcId) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands(
        "finish:update_pcid=0123456789abcdef,loginA_url={base}/login/rlogins.php"));
    Login(w, QStringLiteral("bob"), QStringLiteral("hunter2"));

    const std::string url = OnlyLaunch();
    const QJsonObject verdict = Service().VerifyLoginUrl(url, "hunter2");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(verdict).toJson().toStdString();
    EXPECT_EQ(Str(verdict, "kind"), QStringLiteral("loginA_url"));
    const QJsonObject params = verdict.value(QStringLiteral("params")).toObject();
    EXPECT_EQ(Str(params, "UserName"), QStringLiteral("bob"));
    EXPECT_EQ(Str(params, "Time"), QString()) << "no server time was given";
    EXPECT_EQ(Str(params, "hdId").toStdString(), probes->disk);
    EXPECT_EQ(Str(params, "cpuId").toStdString(), probes->cpu);
    EXPECT_EQ(Str(params, "netId").toStdString(), probes->net);
    EXPECT_EQ(Str(params, "PcId"), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(w.State().pcId, "0123456789abcdef");
}

// ---- Replies that show something and open nothing --------------------------------------------

struct ReplyRow {
    const char* name;
    QJsonObject reply;
    QStringList boxes;
};

QJsonObject Commands(const char* utf8) {
    return {{QStringLiteral("reply"), QString::fromUtf8(utf8)}};
}
QJsonObject Fault(const char* kind) {
    return {{QStringLiteral("fault"), QString::fromLatin1(kind)}};
}

const ReplyRow kReplies[] = {
    {"Info", Commands("finish:info=欢迎光临"), {Notice(QStringLiteral("欢迎光临"))}},
    {"EmptyInfo", Commands("finish:info="), {Notice(QString())}},
    {"RepeatedNameCarriesItsOwnValue",
     Commands("finish:info=a,INFO=x,info=b"),
     {Notice(QStringLiteral("a")), Notice(QStringLiteral("b"))}},
    {"QuotedItem",
     Commands("finish:\"info=a, b\"  info=c"),
     {Notice(QStringLiteral("a, b")), Notice(QStringLiteral("c"))}},
    {"AbortStopsTheList",
     Commands("finish:info=first,abort=stop,info=after,open_url={base}/service/help.php,close="),
     {Notice(QStringLiteral("first")), Notice(QStringLiteral("stop"))}},
    {"MessageReply", Commands("用户名或密码错误"), {Notice(QStringLiteral("用户名或密码错误"))}},
    {"CapitalFinishIsAMessage",
     Commands("Finish:info=x"),
     {Notice(QStringLiteral("Finish:info=x"))}},
    {"BlankBeforeFinishIsAMessage",
     Commands(" finish:info=x"),
     {Notice(QStringLiteral(" finish:info=x"))}},
    {"BlankReply", Commands("  \r\n "), {kNetworkError}},
    {"ErrorPage", Fault("error500"), {kNetworkError}},
    {"NoMarkers", Fault("no_markers"), {kNetworkError}},
    {"ErrorTextPassedThrough",
     Fault("error_text"),
     {Notice(QStringLiteral("Error 1001: the service is closed for maintenance"))}},
    {"LongPageCutBeforeItsEndMarker", Fault("big"), {kNetworkError}},
    {"NulByteEndsThePage", Fault("nul"), {kNetworkError}},
    {"EmptyPage", Fault("empty"), {kNetworkError}},
    {"RedirectFollowed",
     QJsonObject{{QStringLiteral("fault"), QStringLiteral("redirect")}},
     {kNetworkError}},
};

void PrintTo(const ReplyRow& row, std::ostream* out) { *out << row.name; }

class ReplyTest : public LoginWindowTest, public testing::WithParamInterface<ReplyRow> {};

TEST_P(ReplyTest, ShowsWhatTheReplyAsksAndOpensNothing) {
    const ReplyRow& row = GetParam();
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushReply(row.reply));
    Login(w, QStringLiteral("user"), QStringLiteral("pass"));

    EXPECT_EQ(dialogs->boxes, row.boxes);
    EXPECT_EQ(Service().Requests(QStringLiteral("checkpass")).size(), 1);
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, testing::ValuesIn(kReplies),
                         [](const testing::TestParamInfo<ReplyRow>& row) {
                             return std::string(row.param.name);
                         });

// ---- Commands that change the client ---------------------------------------------------------

TEST_F(LoginWindowTest, UpdatesAreSeenByLaterItemsAndTheNextLogin) {
    TestedWindow& w = ShowOnService();
    const std::string mirror = "http://127.0.0.2:" + std::to_string(Service().Port());
    ASSERT_TRUE(Service().PushCommands(
        "finish:update_pcid=FEDCBA9876543210,update_pcguid={11111111-2222-3333-4444-555555555555},"
        "\"update_time=2020-01-02 03:04:05\",update_remote_server_time=42,"
        "update_remote_checkpass_url=" +
        mirror + "/login/rcheckpass.php"));
    Login(w, QStringLiteral("carol"), QStringLiteral("pw"));
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.State().pcId, "FEDCBA9876543210");
    EXPECT_EQ(w.State().pcGuid, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(w.State().pcTime, "2020-01-02 03:04:05");
    EXPECT_EQ(w.State().serverTime, "42");
    EXPECT_EQ(w.State().checkPassUrl, mirror + "/login/rcheckpass.php");

    ASSERT_TRUE(Service().PushCommands("finish:login_url={base}/login/rlogins.php"));
    Login(w, QStringLiteral("carol"), QStringLiteral("pw"));
    const QJsonArray requests = Service().Requests(QStringLiteral("checkpass"));
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject second = requests[1].toObject();
    EXPECT_EQ(Str(second, "local"), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(second.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(Str(second.value(QStringLiteral("params")).toObject(), "PcId"),
              QStringLiteral("FEDCBA9876543210"));
    const QJsonObject verdict = Service().VerifyLoginUrl(OnlyLaunch(), "pw");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(Str(verdict.value(QStringLiteral("params")).toObject(), "Time"),
              QStringLiteral("42"));

    // The new GUID and time outlive the run; the check-pass address does not.
    QTest::mouseClick(w.ImageClose, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Stored("pcid"), qelv::Base64Encode("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(Stored("time"), qelv::Base64Encode("2020-01-02 03:04:05"));
    EXPECT_EQ(Stored("checkUrl"), "");
}

TEST_F(LoginWindowTest, WithoutACheckPassAddressNothingIsSent) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:update_remote_checkpass_url="));
    Login(w, QStringLiteral("dave"), QStringLiteral("pw"));
    EXPECT_TRUE(dialogs->boxes.isEmpty());
    probes->calls.clear();

    Login(w, QStringLiteral("dave"), QStringLiteral("pw"));
    EXPECT_EQ(dialogs->boxes, QStringList{NoticeOf(qelv::kNoCheckPassUrlMessage)});
    EXPECT_EQ(Service().Requests(QStringLiteral("checkpass")).size(), 1);
    EXPECT_EQ(probes->calls,
              (std::vector<std::string>{"GetPcName", "GetCpuId", "GetDiskId", "GetNetId"}));
}

TEST_F(LoginWindowTest, ReportPcIdFetchesTheReportAndShowsNothing) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:report_pcid={base}/login/report,info=done"));
    Login(w, QStringLiteral("erin"), QStringLiteral("pw"));

    const QJsonArray reports = Service().Requests(QStringLiteral("report"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(Str(reports[0].toObject(), "pcid").toStdString(), w.State().pcId);
    EXPECT_EQ(Str(reports[0].toObject(), "query").toStdString(), "pcid=" + w.State().pcId);
    EXPECT_EQ(dialogs->boxes, QStringList{Notice(QStringLiteral("done"))});
    EXPECT_TRUE(w.isVisible());
}

TEST_F(LoginWindowTest, ReportToAnAddressWithABlankIsMadeAndTheListGoesOn) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:\"report_pcid={base}/login/report a\",info=after"));
    Login(w, QStringLiteral("erin"), QStringLiteral("pw"));

    const QJsonArray reports = Service().Requests(QStringLiteral("report"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(Str(reports[0].toObject(), "path"), QStringLiteral("/login/report%20a"));
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(launcher->defaultOpened.empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs->boxes, QStringList{Notice(QStringLiteral("after"))});
}

TEST_F(LoginWindowTest, OpenUrlGoesToTheChosenStation) {
    TestedWindow& w = ShowOnService();
    // The station is chosen in the expanded view.
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    QTest::mouseClick(w.RadioButton1, Qt::LeftButton, {}, QPoint(7, 7));
    ASSERT_EQ(w.State().siteIndex, 1);
    ASSERT_TRUE(Service().PushCommands("finish:open_url={base}/service/help.php"));
    Login(w, QStringLiteral("frank"), QStringLiteral("pw"));

    const std::string url = OnlyLaunch();
    EXPECT_EQ(url, "http://127.0.0.2:" + std::to_string(Service().Port()) + "/service/help.php");
    qelv::test::PlainGet(url);
    const QJsonArray help = Service().Requests(QStringLiteral("help"));
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(Str(help[0].toObject(), "local"), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(dialogs->boxes.isEmpty());
}

TEST_F(LoginWindowTest, CloseClosesTheWindowAndTheListGoesOn) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:close=,info=after"));
    Login(w, QStringLiteral("grace"), QStringLiteral("pw"));

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs->boxes, QStringList{Notice(QStringLiteral("after"))});
    EXPECT_EQ(Stored("user"), "grace") << "the close saved the settings";
}

TEST_F(LoginWindowTest, CloseWithoutEqualsSignIsSkipped) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:close"));
    Login(w, QStringLiteral("grace"), QStringLiteral("pw"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dialogs->boxes.isEmpty());
}

struct FailedSaveRow {
    const char* name;
    // The reply's commands, "{down}" standing for an address where nothing listens; empty: the
    // check-pass request itself cannot be sent.
    std::string commands;
    // The pages the browser gets: the fall-back login's, where one is opened before the close.
    std::size_t fallBacks;
};

void PrintTo(const FailedSaveRow& row, std::ostream* os) { *os << row.name; }

class FailedSaveTest : public LoginWindowTest, public testing::WithParamInterface<FailedSaveRow> {};

// When the close cannot save the settings, the error box says so and the login ends there: nothing
// after it opens a page or shows a box.
TEST_P(FailedSaveTest, EndsTheLogin) {
    const FailedSaveRow& row = GetParam();
    beforeReplace = [](const std::filesystem::path& temporary) {
        std::filesystem::remove(temporary);
    };
    const std::string down = "127.0.0.1:" + std::to_string(qelv::test::ClosedPort());
    qelv::Config config = Config();
    if (row.commands.empty()) config.mainHost = down;
    TestedWindow& w = ShowOnService(config);
    std::string commands = row.commands;
    if (const std::size_t at = commands.find("{down}"); at != std::string::npos)
        commands.replace(at, 6, down);
    if (!commands.empty()) {
        ASSERT_TRUE(Service().PushCommands(commands));
    }
    Login(w, QStringLiteral("kate"), QStringLiteral("pw"));

    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(dialogs->boxes.size(), 1) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs->boxes[0].startsWith(QStringLiteral("error:Unable to write to ")))
        << dialogs->boxes[0].toStdString();
    EXPECT_EQ(launcher->opened.size(), row.fallBacks);
    for (const std::string& page : launcher->opened)
        EXPECT_NE(page.find("/login/rlogins.php?"), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Login, FailedSaveTest,
    testing::Values(
        FailedSaveRow{"ByTheCloseCommand", "finish:close=,open_url={base}/news.php,info=after", 0},
        FailedSaveRow{"ByTheReportsFallBack",
                      "finish:report_pcid=http://{down}/r,login_url={base}/login/rlogins.php,"
                      "info=after",
                      1},
        FailedSaveRow{"ByTheCheckPassFallBack", "", 1}),
    [](const testing::TestParamInfo<FailedSaveRow>& row) { return row.param.name; });

// ---- The service cannot be reached -------------------------------------------------------------

TEST_F(LoginWindowTest, ClosedPortOpensTheFallBackLoginAndClosesTheWindow) {
    qelv::Config config = Config();
    const std::string down = "127.0.0.1:" + std::to_string(qelv::test::ClosedPort());
    config.mainHost = down;
    TestedWindow& w = ShowOnService(config);
    Login(w, QStringLiteral(" heidi "), QStringLiteral("pw"));

    const std::string url = OnlyLaunch();
    const std::string base = "http://" + down + "/login/rlogins.php?";
    ASSERT_EQ(url.substr(0, base.size()), base);
    const QJsonObject verdict = Service().VerifyLoginUrl(url, "pw");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(verdict).toJson().toStdString();
    EXPECT_EQ(Str(verdict, "kind"), QStringLiteral("fallback"));
    EXPECT_EQ(Str(verdict.value(QStringLiteral("params")).toObject(), "UserName"),
              QStringLiteral("heidi"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_NE(Stored("user").find("heidi"), std::string::npos) << "the close saved the settings";
    // The login meets the empty reply on its way out.
    EXPECT_EQ(dialogs->boxes, QStringList{kNetworkError});
}

TEST_F(LoginWindowTest, ServerSilentBeforeItsReplyCountsAsUnreachable) {
    TestedWindow& w = ShowOnService(Config(), {2000ms, 1s});
    ASSERT_TRUE(Service().PushReply(
        {{QStringLiteral("fault"), QStringLiteral("stall")}, {QStringLiteral("seconds"), 10}}));
    Login(w, QStringLiteral("ivan"), QStringLiteral("pw"));

    const QJsonObject verdict = Service().VerifyLoginUrl(OnlyLaunch(), "pw");
    EXPECT_EQ(Str(verdict, "kind"), QStringLiteral("fallback"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs->boxes, QStringList{kNetworkError});
}

TEST_F(LoginWindowTest, ReportToAnUnreachableAddressFallsBackAndTheListGoesOn) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands(
        "finish:report_pcid=http://127.0.0.1:" + std::to_string(qelv::test::ClosedPort()) +
        "/login/report,info=after"));
    Login(w, QStringLiteral("judy"), QStringLiteral("pw"));

    const QJsonObject verdict = Service().VerifyLoginUrl(OnlyLaunch(), "pw");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(Str(verdict, "kind"), QStringLiteral("fallback"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs->boxes, QStringList{Notice(QStringLiteral("after"))});
}

// What Qt prints while the program runs, as its journal would get it.
class PrintedMessages {
public:
    PrintedMessages() {
        s_printed = &printed;
        m_before = qInstallMessageHandler(&Print);
    }
    PrintedMessages(const PrintedMessages&) = delete;
    PrintedMessages& operator=(const PrintedMessages&) = delete;
    ~PrintedMessages() {
        qInstallMessageHandler(m_before);
        s_printed = nullptr;
    }

    QStringList printed;

private:
    static void Print(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (s_printed != nullptr) s_printed->append(message);
    }

    inline static QStringList* s_printed = nullptr;
    QtMessageHandler m_before = nullptr;
};

TEST_F(LoginWindowTest, WithoutABrowserNothingPrintedHoldsTheLoginQuery) {
    qelv::Config config = Config();
    const std::string down = "127.0.0.1:" + std::to_string(qelv::test::ClosedPort());
    config.mainHost = down;
    TestedWindow& w = ShowOnService(config);
    w.EditState([&](qelv::ClientState& s) { s.browser = "Internet Explorer"; });
    launcher->realDefault = true;
    // Nowhere to find a browser or the desktop's opener.
    const QTemporaryDir nothing;
    ASSERT_TRUE(nothing.isValid());
    const qelv::test::ScopedEnvironment env(
        {{"PATH", nothing.path().toStdString()}, {"BROWSER", ""}, {"DEFAULT_BROWSER", ""}});
    PrintedMessages messages;
    qelv::InstallMessageFilter();
    Login(w, QStringLiteral("heidi"), QStringLiteral("pw-in-the-query"));

    ASSERT_EQ(launcher->defaultOpened.size(), 1u);
    EXPECT_NE(launcher->defaultOpened[0].find('?'), std::string::npos);
    EXPECT_FALSE(w.isVisible());
    // Qt's own warning when it finds no browser names the URL it was handed.
    qWarning("Unable to detect a web browser to launch '%s'", launcher->defaultOpened[0].c_str());
    const QString address = QStringLiteral("'http://") + QString::fromStdString(down) +
                            QStringLiteral("/login/rlogins.php");
    EXPECT_EQ(messages.printed.filter(address).size(), 1)
        << messages.printed.join(QLatin1Char('\n')).toStdString();
    // Whatever is printed on the way keeps no query.
    for (const QString& message : messages.printed) {
        EXPECT_FALSE(message.contains(QStringLiteral("pw-in-the-query"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("UserName"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1Char('?'))) << message.toStdString();
    }
}

// ---- While the fetch runs ----------------------------------------------------------------------

TEST_F(LoginWindowTest, StalledReplyGivesUpAndTheWindowStaysUsable) {
    TestedWindow& w = ShowOnService(Config(), {2000ms, 3s});
    ASSERT_TRUE(Service().PushReply({{QStringLiteral("fault"), QStringLiteral("stall_body")},
                                     {QStringLiteral("seconds"), 10}}));
    PaintCounter counter;
    w.installEventFilter(&counter);

    // Once the fetch runs (the busy cursor is up), the user clicks Login again and types, and the
    // window is repainted before the fetch gives up. (A close ends the program: CloseDuringLogin.)
    bool busyCursor = false;
    bool repainted = false;
    int paintsBefore = -1;
    QTimer meanwhile;
    meanwhile.setInterval(10);
    QObject::connect(&meanwhile, &QTimer::timeout, &w, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor == nullptr || cursor->shape() != Qt::BusyCursor) return;
        if (!busyCursor) {
            busyCursor = true;
            QTest::mouseClick(w.ImageLogin, Qt::LeftButton);
            QTest::keyClicks(w.edUser, QStringLiteral("x"));
            paintsBefore = counter.paints;
            w.update();
        } else if (counter.paints > paintsBefore) {
            repainted = true;
            meanwhile.stop();
        }
    });
    meanwhile.start();
    Login(w, QStringLiteral("mallory"), QStringLiteral("pw"));
    meanwhile.stop();

    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(repainted) << "the window repaints while the fetch runs";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Service().Requests(QStringLiteral("checkpass")).size(), 1);
    EXPECT_EQ(dialogs->boxes, QStringList{kNetworkError});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(launcher->started.empty());

    ASSERT_TRUE(Service().PushCommands("finish:info=ok"));
    Login(w, QStringLiteral("mallory"), QStringLiteral("pw"));
    EXPECT_EQ(dialogs->boxes, (QStringList{kNetworkError, Notice(QStringLiteral("ok"))}));
    w.removeEventFilter(&counter);
}

// ---- Refused URLs ------------------------------------------------------------------------------

struct RefusedRow {
    const char* name;
    const char* commands;
    const char* refused;  // the URL the notice names
};

const RefusedRow kRefused[] = {
    {"FileUrl", "finish:open_url=file:///etc/passwd", "file:///etc/passwd"},
    {"BrowserOption", "finish:open_url=--remote-debugging-port=9222",
     "--remote-debugging-port=9222"},
    {"Dash", "finish:open_url=-x", "-x"},
    {"Script", "finish:open_url=javascript:alert(1)", "javascript:alert(1)"},
    {"Relative", "finish:open_url=/service/help.php", "/service/help.php"},
    {"LoginUrlWithOption", "finish:login_url=--kiosk", nullptr},
    {"ReportToAFile", "finish:report_pcid=file:///tmp/x", "file:///tmp/x"},
};

void PrintTo(const RefusedRow& row, std::ostream* out) { *out << row.name; }

class RefusedTest : public LoginWindowTest, public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedTest, StartsNothing) {
    const RefusedRow& row = GetParam();
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands(row.commands));
    Login(w, QStringLiteral("user"), QStringLiteral("pass"));

    ASSERT_EQ(dialogs->boxes.size(), 1) << dialogs->boxes.join(QLatin1Char('|')).toStdString();
    const QString prefix = NoticeOf(qelv::kRefusedUrlMessage);
    EXPECT_TRUE(dialogs->boxes[0].startsWith(prefix)) << dialogs->boxes[0].toStdString();
    if (row.refused) {
        EXPECT_TRUE(dialogs->boxes[0].mid(prefix.size()).startsWith(QString::fromUtf8(row.refused)))
            << dialogs->boxes[0].toStdString();
    }
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(launcher->defaultOpened.empty());
    EXPECT_EQ(Service().Requests().size(), 1) << "only the check-pass request";
    EXPECT_TRUE(w.isVisible());
    QTest::qWait(100);
    EXPECT_TRUE(browser.Launches().empty());
}

INSTANTIATE_TEST_SUITE_P(Urls, RefusedTest, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<RefusedRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(LoginWindowTest, CheckPassAddressThatIsNoWebUrlIsNotFetched) {
    TestedWindow& w = ShowOnService();
    ASSERT_TRUE(Service().PushCommands("finish:update_remote_checkpass_url=file:///etc/passwd"));
    Login(w, QStringLiteral("user"), QStringLiteral("pass"));
    Login(w, QStringLiteral("user"), QStringLiteral("pass"));

    ASSERT_EQ(dialogs->boxes.size(), 2) << dialogs->boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->boxes[0],
              NoticeOf(qelv::kRefusedUrlMessage) + QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(dialogs->boxes[0].contains(QStringLiteral("pass&")));
    EXPECT_EQ(dialogs->boxes[1], kNetworkError);
    EXPECT_EQ(Service().Requests().size(), 1);
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(w.isVisible());
}

// ---- The boxes
// -----------------------------------------------------------------------------------

struct CredentialsRow {
    const char* name;
    QString user;
    QString password;
    std::string_view notice;
};

const CredentialsRow kCredentials[] = {
    {"EmptyUser", QString(), QStringLiteral("pw"), qelv::kFillInMessage},
    {"BlankUser", QStringLiteral("   "), QStringLiteral("pw"), qelv::kFillInMessage},
    {"EmptyPassword", QStringLiteral("user"), QString(), qelv::kFillInMessage},
    {"BlankPassword", QStringLiteral("user"), QStringLiteral("   "), qelv::kFillInMessage},
    {"EmojiUser", QString::fromUtf8("an\xF0\x9F\x98\x80"), QStringLiteral("pw"),
     qelv::kUnsendableCredentialsMessage},
    {"EmojiPassword", QStringLiteral("user"), QString::fromUtf8("p\xF0\x9F\x98\x80w"),
     qelv::kUnsendableCredentialsMessage},
};

void PrintTo(const CredentialsRow& row, std::ostream* out) { *out << row.name; }

class CredentialsTest : public LoginWindowTest,
                        public testing::WithParamInterface<CredentialsRow> {};

TEST_P(CredentialsTest, NoticeAndNothingSent) {
    const CredentialsRow& row = GetParam();
    TestedWindow& w = ShowOnService();
    Login(w, row.user, row.password);

    EXPECT_EQ(dialogs->boxes, QStringList{NoticeOf(row.notice)});
    EXPECT_TRUE(Service().Requests().isEmpty());
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Boxes, CredentialsTest, testing::ValuesIn(kCredentials),
                         [](const testing::TestParamInfo<CredentialsRow>& row) {
                             return std::string(row.param.name);
                         });

// ---- Internet Explorer and Help --------------------------------------------------------------

TEST_F(LoginWindowTest, InternetExplorerMeansTheDesktopBrowser) {
    TestedWindow& w = ShowOnService();
    w.EditState([&](qelv::ClientState& s) { s.browser = "Internet Explorer"; });
    ASSERT_TRUE(Service().PushCommands("finish:open_url={base}/service/help.php"));
    Login(w, QStringLiteral("user"), QStringLiteral("pass"));
    EXPECT_EQ(launcher->defaultOpened,
              std::vector<std::string>{Service().BaseUrl() + "/service/help.php"});
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_TRUE(dialogs->boxes.isEmpty());

    // No desktop browser: the message, and no other browser is tried.
    launcher->defaultOpens = false;
    ASSERT_TRUE(Service().PushCommands("finish:open_url={base}/service/help.php"));
    Login(w, QStringLiteral("user"), QStringLiteral("pass"));
    EXPECT_EQ(launcher->defaultOpened.size(), 2u);
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_EQ(dialogs->boxes, QStringList{MessageOf(qelv::kIeOpenErrorMessage)});
}

TEST_F(LoginWindowTest, OtherLetterCaseIsAnExecutable) {
    TestedWindow& w = ShowOnService();
    w.EditState([&](qelv::ClientState& s) { s.browser = "internet explorer"; });
    QTest::mouseClick(w.ImageHelp, Qt::LeftButton);
    EXPECT_TRUE(launcher->defaultOpened.empty());
    EXPECT_EQ(launcher->started.size(), 1u);
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << "a failed start is not reported";
}

// A batch file stored as the browser before such files were refused.
TEST_F(LoginWindowTest, ScriptAsBrowserIsNotStartedButReported) {
    TestedWindow& w = ShowOnService();
    browserFiles->scripts.insert(w.State().browser);
    QTest::mouseClick(w.ImageHelp, Qt::LeftButton);
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_EQ(dialogs->boxes, QStringList{MessageOf(qelv::ScriptNotOpenedMessage())});
}

TEST_F(LoginWindowTest, HelpOpensTheHelpPageOnTheChosenStation) {
    TestedWindow& w = ShowOnService();
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton, {}, QPoint(7, 7));
    ASSERT_EQ(w.State().siteIndex, 2);
    QTest::mouseClick(w.ImageHelp, Qt::LeftButton);

    const std::string url = OnlyLaunch();
    EXPECT_EQ(url, "http://127.0.0.3:" + std::to_string(Service().Port()) + "/service/help.php");
    EXPECT_TRUE(dialogs->boxes.isEmpty());
    EXPECT_TRUE(Service().Requests().isEmpty()) << "the client itself fetches nothing";
}

}  // namespace
