// The built program itself, run as a user or the session would run it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <ostream>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "caught_signals.h"
#include "core/PublicFunc.h"
#include "platform/settings_file.h"
#include "support/fake_browser.h"
#include "support/loopback_socket.h"
#include "support/service_suite.h"
#include "test_window.h"
#include "ui/session_end.h"

namespace {

// The environment of a session without any display, with its own configuration folder.
QProcessEnvironment NoDisplay(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    return environment;
}

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished RunToEnd(const QStringList& arguments) {
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(NoDisplay(home.path()));
    program.start(QStringLiteral(QELV_LOGIN_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

TEST(Program, PrintsItsVersionWithoutADisplay) {
    const Finished run = RunToEnd({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "qelv-login 2.62\n");
    EXPECT_EQ(run.err, "");
}

TEST(Program, PrintsItsUsageWithoutADisplay) {
    const Finished run = RunToEnd({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("Usage: qelv-login [OPTION]...\n")) << run.out.toStdString();
    EXPECT_EQ(run.err, "");
}

TEST(Program, RefusesAnUnknownOption) {
    const Finished run = RunToEnd({QStringLiteral("--bogus")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "qelv-login: unrecognized option '--bogus'\n"
              "Try 'qelv-login --help' for more information.\n");
}

struct SignalRow {
    const char* name;
    int number;
    // Sent right behind it, as a session manager may.
    int next = 0;
};

void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name; }

class ProgramSignal : public testing::TestWithParam<SignalRow> {};

// Logging out sends SIGTERM or SIGHUP, Ctrl+C SIGINT: the window closes as by its close button
// and saves its settings. The display comes from Qt's own -platform option.
TEST_P(ProgramSignal, ClosesTheWindowAndSavesTheSettings) {
    const int number = GetParam().number;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    program.setProcessEnvironment(NoDisplay(home.path()));
    program.start(QStringLiteral(QELV_LOGIN_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(WaitUntilCatches(program, number)) << program.readAllStandardError().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), number), 0);
    if (GetParam().next) {
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam().next), 0);
    }
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // The second signal may come after the save, and then ends the program at once.
    if (GetParam().next && program.exitCode() == 128 + GetParam().next) {
        SUCCEED();
    } else {
        EXPECT_EQ(program.exitCode(), 128 + number);
    }
    EXPECT_TRUE(
        QFileInfo::exists(home.path() + QStringLiteral("/config/qelv/Qelv_shoes_login.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramSignal,
    testing::Values(SignalRow{"Terminate", SIGTERM}, SignalRow{"Interrupt", SIGINT},
                    SignalRow{"HangUp", SIGHUP}, SignalRow{"TerminateThenHangUp", SIGTERM, SIGHUP}),
    [](const testing::TestParamInfo<SignalRow>& row) { return row.param.name; });

// The user name the settings file holds, or "(none)".
std::string SavedUser(const std::filesystem::path& folder) {
    return qelv::CreateSettingsFile(folder)->Load().ReadString("setup", "user", "(none)");
}

struct RepeatedSignalRow {
    const char* name;
    // What the window's thread does once SIGTERM has come; its status ends the program when no
    // signal has.
    std::function<int()> then;
    int exitCode;
};

void PrintTo(const RepeatedSignalRow& row, std::ostream* os) { *os << row.name; }

class CloseOnSignalsDeathTest : public testing::TestWithParam<RepeatedSignalRow> {};

// A session manager may send SIGTERM and SIGHUP one right after the other; the program ends with
// the settings saved, and a signal after the save ends it at once.
TEST_P(CloseOnSignalsDeathTest, ASecondSignalKeepsTheFirstOnesSave) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto dialogs = std::make_shared<RecordingDialogs>();
            qelv::Services services = TestServices(dialogs);
            const std::filesystem::path folder =
                std::static_pointer_cast<TemporaryFolderProbes>(services.probes)->settingsFolder;
            TestedWindow window(TestConfig(), services);
            window.show();
            if (!QTest::qWaitForWindowExposed(&window, 30000)) std::_Exit(2);
            window.edUser->setText(QStringLiteral("judy"));
            qelv::CloseOnSignals closeOnSignals(window);
            ::raise(SIGTERM);
            const int status = GetParam().then();
            std::_Exit(SavedUser(folder) == "judy" ? status : 3);
        },
        testing::ExitedWithCode(GetParam().exitCode), "");
}

INSTANTIATE_TEST_SUITE_P(
    Program, CloseOnSignalsDeathTest,
    testing::Values(RepeatedSignalRow{"SecondBeforeTheSave",
                                      [] {
                                          ::raise(SIGHUP);
                                          return QApplication::exec();
                                      },
                                      128 + SIGTERM},
                    RepeatedSignalRow{"SecondAfterTheSaveEndsAtOnce",
                                      [] {
                                          QApplication::exec();
                                          ::raise(SIGHUP);
                                          return 0;
                                      },
                                      128 + SIGHUP},
                    // A window that never gets to the save still lets the program end.
                    RepeatedSignalRow{"SecondWhileTheWindowIsStuck",
                                      [] {
                                          ::raise(SIGHUP);
                                          QThread::sleep(60);
                                          return 0;
                                      },
                                      128 + SIGTERM}),
    [](const testing::TestParamInfo<RepeatedSignalRow>& row) { return row.param.name; });

// ---- The end of the session while a login runs --------------------------------------------

// What the program must have done when it was told to end during a login: saved the settings
// the window holds, opened no page.
void ExpectSavedUser(const std::filesystem::path& folder, const std::string& user) {
    const qelv::IniFile saved = qelv::CreateSettingsFile(folder)->Load();
    EXPECT_EQ(saved.ReadString("setup", "user", "(none)"), user);
    // Written by the save alone.
    EXPECT_EQ(saved.ReadString("setup", "checkUrl", "(none)"), "");
}

// A notice box that stays up until something ends its loop, as a real box does; the signal
// comes while it is up.
class SignalDuringNotice : public RecordingDialogs {
public:
    void ShowNotice(const QString& text) override {
        RecordingDialogs::ShowNotice(text);
        QEventLoop box;
        ::raise(SIGTERM);
        // Nobody answers the box: a program that does not end it fails instead of hanging.
        QTimer::singleShot(60000, &box, [&box] { box.exit(); });
        box.exec();
    }
};

struct InLoginRow {
    const char* name;
    // The signal comes while the check-pass request waits for its reply, else while the reply's
    // first notice is up.
    bool duringFetch;
    QStringList boxes;
};

void PrintTo(const InLoginRow& row, std::ostream* os) { *os << row.name; }

class CloseOnSignalsDuringLogin : public testing::TestWithParam<InLoginRow> {};

// The commands that would follow open pages: none may open once the program was told to end.
TEST_P(CloseOnSignalsDuringLogin, SavesAtOnceAndOpensNothing) {
    const InLoginRow& row = GetParam();
    std::shared_ptr<RecordingDialogs> dialogs = row.duringFetch
                                                    ? std::make_shared<RecordingDialogs>()
                                                    : std::make_shared<SignalDuringNotice>();
    HeldLogin login(
        "<!-----begin----->finish:info=hello,login_url=http://main.test/login/rlogins.php,"
        "open_url=http://main.test/news.php<!-----end----->",
        dialogs);
    if (row.duringFetch) {
        login.http->onFetch = [](std::string_view) { ::raise(SIGTERM); };
    } else {
        login.http->Release();
    }
    const std::unique_ptr<TestedWindow> shown = login.ShowWindow();
    TestedWindow& window = *shown;

    qelv::CloseOnSignals closeOnSignals(window);
    QTimer::singleShot(0, &window,
                       [&window] { QTest::mouseClick(window.ImageLogin, Qt::LeftButton); });
    const int code = RunUntilTheProgramEnds();
    login.http->Release();

    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_EQ(closeOnSignals.caughtSignal(), SIGTERM);
    ExpectSavedUser(login.probes->settingsFolder, "judy");
    EXPECT_TRUE(login.launcher->opened.empty()) << login.launcher->opened.front();
    EXPECT_EQ(dialogs->boxes, row.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Program, CloseOnSignalsDuringLogin,
    testing::Values(InLoginRow{"WhileTheReplyIsAwaited", true, {}},
                    InLoginRow{"WhileANoticeIsUp", false, {QStringLiteral("notice:hello")}}),
    [](const testing::TestParamInfo<InLoginRow>& row) { return row.param.name; });

// An X server of the test's own, so that the program's window can be clicked.
class PrivateDisplay {
public:
    PrivateDisplay() {
        // Two servers that look for a free display number at the same time can each take the
        // other's socket, and a client of one then reaches neither: one server starts at a time.
        const int lock =
            ::open("/tmp/qelv-private-display.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        m_server.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
             QStringLiteral("tcp"),
             // Without it the server resets when its last client leaves, and a program started
             // in that moment finds no display.
             QStringLiteral("-noreset")});
        const QDeadlineTimer deadline(30000);
        while (!m_server.canReadLine() && !deadline.hasExpired() &&
               m_server.state() != QProcess::NotRunning)
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty()) m_name = QStringLiteral(":") + QString::fromLatin1(number);
        if (lock >= 0) ::close(lock);
    }
    ~PrivateDisplay() {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    // ":N", or empty when no server could be started.
    const QString& Name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// xdotool on the display; its output, or empty when it failed.
QByteArray Xdotool(const QString& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput().trimmed();
}

// Starts the program as a user runs it on `display`: copied alone into bin/ of `root` (without
// the web plugin beside it, so the announcement is the rich text, with its renderer), `root` its
// home, bin/ first on its PATH, its fetches through `proxy`. The id of its window, or empty when
// none came up.
QByteArray StartOnDisplay(QProcess& client, const QTemporaryDir& root, const QString& display,
                          const QString& proxy) {
    const QDir dir(root.path());
    for (const char* folder : {"bin", "config/qelv", "runtime"})
        if (!dir.mkpath(QString::fromLatin1(folder))) return {};
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString program = dir.filePath(QStringLiteral("bin/qelv-login"));
    if (!QFile::copy(QStringLiteral(QELV_LOGIN_PROGRAM), program)) return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) +
                                                   QLatin1Char(':') +
                                                   environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("http_proxy"), proxy);
    client.setProcessEnvironment(environment);
    client.start(program, {});
    if (!client.waitForStarted()) return {};
    QByteArray window;
    const QDeadlineTimer shown(60000);
    while (window.isEmpty() && !shown.hasExpired() && client.state() == QProcess::Running) {
        window = Xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(client.processId())})
                     .split('\n')
                     .value(0);
        // Also sees at once a program that has ended, and what it said.
        if (window.isEmpty()) client.waitForFinished(100);
    }
    return window;
}

// xdotool's click at a point of the window, in window coordinates.
void ClickAt(const QString& display, const QByteArray& window, int x, int y, int clicks = 1) {
    Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--window"),
                      QString::fromLatin1(window), QString::number(x), QString::number(y),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                      QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// How the user or the session ends the program, and the status it ends with then.
struct EndRow {
    const char* name;
    std::function<void(const QString& display, const QByteArray& window, QProcess& client)> end;
    int exitCode;
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.name; }

const EndRow kByCloseFace{"ByCloseFace",
                          [](const QString& display, const QByteArray& window, QProcess&) {
                              ClickAt(display, window, 496, 32);  // the middle of the close face
                          },
                          0};

const EndRow kBySignal{"BySignal",
                       [](const QString&, const QByteArray&, QProcess& client) {
                           ::kill(static_cast<pid_t>(client.processId()), SIGTERM);
                       },
                       128 + SIGTERM};

// What the window manager sends when the user presses its close button or Alt+F4.
const EndRow kByWindowManager{
    "ByWindowManager",
    [](const QString& display, const QByteArray& window, QProcess&) {
        QProcess close;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        close.setProcessEnvironment(environment);
        close.start(QStringLiteral(QELV_PYTHON),
                    {QStringLiteral(QELV_X11_CLOSE), QString::fromLatin1(window)});
        EXPECT_TRUE(close.waitForFinished(30000) && close.exitCode() == 0)
            << close.readAllStandardError().toStdString();
    },
    0};

struct HeldReplyRow {
    const char* name;
    // The service's reply to the check-pass request, held long past the test's deadline.
    QJsonObject reply;
    EndRow end;
};

void PrintTo(const HeldReplyRow& row, std::ostream* os) { *os << row.name; }

class ProgramEndDuringLogin : public qelv::test::ServiceSuite,
                              public testing::WithParamInterface<HeldReplyRow> {};

// Logging out or closing the window while the service keeps the login waiting: the program ends
// at once with its settings saved, and hands no page to a browser, not even the fall-back login
// that a service that stays silent would bring. The program is run as a user runs it, its display
// a real X server and its Login button clicked; every browser, the chosen one and the desktop's,
// records.
TEST_P(ProgramEndDuringLogin, EndsAtOnceSavedAndStartsNoBrowser) {
    ASSERT_TRUE(service->PushReply(GetParam().reply));
    const PrivateDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "no Xvfb";
    qelv::test::FakeBrowser browser;
    ASSERT_TRUE(browser.Valid());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    for (const char* folder : {"bin", "config/qelv"})
        ASSERT_TRUE(dir.mkpath(QString::fromLatin1(folder)));
    ASSERT_TRUE(QFile::link(QString::fromStdString(browser.Path()),
                            dir.filePath(QStringLiteral("bin/xdg-open"))));
    QFile settings(dir.filePath(QStringLiteral("config/qelv/Qelv_shoes_login.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    const std::string stored = "[setup]\nuser=judy\npassword=" + qelv::Base64Encode("secret") +
                               "\nwebsite=0\n[NavigateType]\ncount=1\ntype0=" + browser.Path() +
                               "\nselected=2\n";
    settings.write(stored.data(), static_cast<qint64>(stored.size()));
    settings.close();

    QProcess client;
    // The build's own hosts, reached through the service as a proxy.
    const QByteArray window =
        StartOnDisplay(client, root, display.Name(), QString::fromStdString(service->BaseUrl()));
    ASSERT_FALSE(window.isEmpty())
        << "exit code " << client.exitCode() << ": " << client.readAllStandardError().toStdString();
    ClickAt(display.Name(), window, 471, 279);  // the middle of the Login face
    const QDeadlineTimer asked(60000);
    while (service->Requests(QStringLiteral("checkpass")).isEmpty() && !asked.hasExpired() &&
           client.state() == QProcess::Running)
        client.waitForFinished(100);
    ASSERT_EQ(service->Requests(QStringLiteral("checkpass")).size(), 1)
        << client.readAllStandardError().toStdString();

    GetParam().end.end(display.Name(), window, client);
    // Far less than the service holds the reply, and than the fetch's own time limits.
    ASSERT_TRUE(client.waitForFinished(60000)) << "still waiting for the service";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), GetParam().end.exitCode)
        << client.readAllStandardError().toStdString();
    ExpectSavedUser(TemporarySettingsFolder(root), "judy");
    EXPECT_TRUE(browser.Launches().empty()) << browser.Launches().front().join(' ').toStdString();
}

// Without a byte: the fetch's stall limit would give the fall-back login.
const QJsonObject kServiceSilent{{QStringLiteral("fault"), QStringLiteral("stall")},
                                 {QStringLiteral("seconds"), 600}};
// A byte of the body now and then: only the fetch's whole-time limit would end it.
const QJsonObject kReplyTrickling{{QStringLiteral("fault"), QStringLiteral("trickle")},
                                  {QStringLiteral("seconds"), 600}};

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramEndDuringLogin,
    testing::Values(HeldReplyRow{"SignalWhileServiceSilent", kServiceSilent, kBySignal},
                    HeldReplyRow{"SignalWhileReplyTrickling", kReplyTrickling, kBySignal},
                    HeldReplyRow{"CloseFaceWhileServiceSilent", kServiceSilent, kByCloseFace},
                    HeldReplyRow{"WindowManagerWhileReplyTrickling", kReplyTrickling,
                                 kByWindowManager}),
    [](const testing::TestParamInfo<HeldReplyRow>& row) { return row.param.name; });

// What the user meets first: the task bar names the program by its title, and a double-click on
// Advanced expands the window once.
TEST(Program, AsTheUserMeetsIt) {
    const PrivateDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "no Xvfb";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess client;
    // No fetch gets anywhere.
    const QByteArray window =
        StartOnDisplay(client, root, display.Name(),
                       QStringLiteral("http://127.0.0.1:%1").arg(qelv::test::ClosedPort()));
    ASSERT_FALSE(window.isEmpty()) << client.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(Xdotool(
                  display.Name(), {QStringLiteral("getwindowname"), QString::fromLatin1(window)})),
              QStringLiteral("柯澜箱包网客户端登录"));

    ClickAt(display.Name(), window, 471, 305, 2);  // the middle of the Advanced face
    const auto height = [&] {
        const QByteArray shell =
            Xdotool(display.Name(), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                     QString::fromLatin1(window)});
        for (const QByteArray& line : shell.split('\n'))
            if (line.startsWith("HEIGHT=")) return line.mid(7).toInt();
        return 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return height() == 504; }, 30000)) << height();
    // A second action would collapse it again at once; a loaded machine could only hide it.
    EXPECT_FALSE(QTest::qWaitFor([&] { return height() != 504; }, 1500)) << height();
    client.kill();
    client.waitForFinished(30000);
}

class ProgramEnd : public testing::TestWithParam<EndRow> {};

// The program ends as asked while its workers are busy: the announcement's fetch waiting on a
// server that never answers, the latency round under way. No worker of ours runs while anything
// is torn down (the sanitizers would tell); many times, since the moment varies.
TEST_P(ProgramEnd, EndsWhileItsWorkersAreBusy) {
    const PrivateDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "no Xvfb";
    // Every fetch goes to it, through it as the proxy, and hangs there.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) held.emplace_back(socket);
    });
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QProcess client;
        const std::size_t before = held.size();
        const QByteArray window =
            StartOnDisplay(client, root, display.Name(),
                           QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        ASSERT_FALSE(window.isEmpty()) << client.readAllStandardError().toStdString();
        // The announcement's fetch is waiting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() > before; }, 60000));
        GetParam().end(display.Name(), window, client);
        ASSERT_TRUE(client.waitForFinished(60000));
        const std::string err = client.readAllStandardError().toStdString();
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << err;
        EXPECT_EQ(client.exitCode(), GetParam().exitCode) << err;
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramEnd, testing::Values(kByCloseFace, kBySignal),
                         [](const testing::TestParamInfo<EndRow>& row) { return row.param.name; });

}  // namespace
