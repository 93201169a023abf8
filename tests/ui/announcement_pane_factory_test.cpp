// The announcement shows with whatever is installed: the web view where the web plugin loads, the
// rich text where it is missing or broken, with one line on stderr that says why, and the window
// goes on either way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "caught_signals.h"
#include "test_window.h"
#include "ui/panes/text_pane.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// How the fall-back line begins; the reason follows. OwnLines() matches only the shorter
// "qelv-login:", so it counts other messages of the program too.
constexpr char kRichText[] = "qelv-login: the announcement shows as rich text: ";
// The size of a literal includes its closing zero: "" gives 1 and "a" gives 2, so more than 1
// means that the build named a plugin file.
constexpr bool kPluginBuilt = sizeof(QELV_WEB_PLUGIN_BUILT) > 1;

// QFile::copy does not overwrite and returns false when the target exists or the source is
// missing; the test asserts that result, so a bad setup is not taken for a fall-back.
bool Copy(const char* from, const QString& to) { return QFile::copy(QString::fromUtf8(from), to); }

// One state of the plugin's path and what should come of it. The lambdas capture nothing, so they
// convert to the plain function pointer. A null says chooses the expectations for the web view.
struct PluginRow {
    const char* name;
    // Puts what the row is about at the plugin's path.
    bool (*put)(const QString& path);
    // What the line says besides the path; none where the web view shows.
    const char* says = nullptr;
};

// Five ways for loading to fail, each with its own reason on stderr: no file, a file that is no
// library, a library without plugin data, a plugin of another kind, and one of this kind from
// another version.
const PluginRow kFallBacks[] = {
    {.name = "Missing", .put = [](const QString&) { return true; }, .says = "no web plugin at "},
    {.name = "NotALibrary",
     .put =
         [](const QString& path) {
             // The file closes, and so is flushed, when the lambda returns, before the factory
             // looks at it. write gives -1 on an error, which the comparison turns into false.
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("not a library\n") > 0;
         },
     .says = "is not a valid ELF object"},
    {.name = "LibraryWithoutPluginData",
     .put =
         [](const QString& path) {
             // A genuine shared library, so it gets past the ELF check and fails only for want of
             // plugin data.
             return QFile::copy(QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                    QStringLiteral("/libQt6Concurrent.so.6"),
                                path);
         },
     .says = "Failed to extract plugin meta data"},
    {.name = "AnotherKindOfPlugin",
     .put =
         [](const QString& path) {
             // A genuine Qt plugin with its data, but for image formats, so the refusal has to
             // come from the program's own check of the kind.
             return QFile::copy(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                    QStringLiteral("/imageformats/libqgif.so"),
                                path);
         },
     .says = " is no web plugin of this program"},
    {.name = "BuiltForAnotherVersion",
     .put = [](const QString& path) { return Copy(QELV_OTHER_VERSION_PLUGIN, path); },
     .says = " was built for another version of the program (org.qelv.WebPlugin/"},
};

// The fall-backs everywhere; the web view where the build has its plugin.
std::vector<PluginRow> Rows() {
    // Five rows in every build, six where the plugin was built. The sixth leaves says null and so
    // expects the web view and silence.
    std::vector<PluginRow> rows(std::begin(kFallBacks), std::end(kFallBacks));
    if (kPluginBuilt)
        rows.push_back({.name = "Built", .put = [](const QString& path) {
                            return Copy(QELV_WEB_PLUGIN_BUILT, path);
                        }});
    return rows;
}

void PrintTo(const PluginRow& row, std::ostream* os) { *os << row.name; }

// The lines of the program's own in what it wrote to stderr (Qt's platforms add their own notes).
std::vector<std::string> OwnLines(const std::string& text) {
    // From "qt.qpa: a\nqelv-login: b\n" only the second line is kept. A last line without its
    // newline counts as well.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("qelv-login:")) lines.push_back(line);
    return lines;
}

// Serves the one page to every request, and counts them.
class PageServer {
public:
    // The body is captured by value because the connection handler runs long after the
    // constructor's argument is gone.
    explicit PageServer(QByteArray body) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, body] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // Held per connection and shared with the handler below, since a request may arrive in
            // several pieces and readyRead then fires for each.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, request, socket, body] {
                *request += socket->readAll();
                // The blank line ends the request's header; until it is there, nothing is counted
                // or answered.
                if (!request->contains("\r\n\r\n")) return;
                ++requests;
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // Closes only after the pending reply has been written, so the page is not cut
                // short.
                socket->disconnectFromHost();
            });
        });
        // No port is given, so the system picks a free one, which Host() reads back; tests running
        // side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }

    int requests = 0;

private:
    QTcpServer m_server;
};

class AnnouncementPaneFactory : public testing::TestWithParam<PluginRow> {};

// Runs the whole path from the plugin file to the visible pane for one row. The server, the window
// and the pane share this thread's event loop, so the qWaitFor calls are what lets the page be
// served at all.
TEST_P(AnnouncementPaneFactory, ShowsThePageWithWhateverIsInstalled) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("qelv_web_plugin.so"));
    ASSERT_TRUE(GetParam().put(path));
    PageServer server("<html><body><p>Shoes on sale</p></body></html>");
    qelv::Config config = TestConfig();
    config.mainHost = server.Host();
    // Declared before the services and the window, so it outlives both; the factory writes its
    // reason here instead of to the real stderr.
    std::ostringstream err;
    auto dialogs = std::make_shared<RecordingDialogs>();
    qelv::Services services = TestServices(dialogs);
    // The factory under test gets a real HTTP client and real threads, and a list with just the
    // path that the row has prepared.
    services.panes = qelv::CreateAnnouncementPaneFactory(
        qelv::CreateHttpClient(), qelv::StartThread, qelv::ProgramPaneRenderer(), {path}, err);
    TestedWindow window(config, services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));

    // Qt's own QTRY_ macros would end the test without telling GoogleTest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.WebBrowser1() != nullptr; }, 30000));
    // Either form of the pane must fetch the page itself, so this wait holds for all rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests > 0; }, 30000));
    // Null when the pane is not the rich text; this is how the two forms are told apart here and
    // in the last check.
    auto* text = qobject_cast<qelv::TextPane*>(window.WebBrowser1());
    if (GetParam().says) {
        ASSERT_NE(text, nullptr) << "the rich text";
        // The request having arrived does not mean that its text is shown yet, hence one more
        // wait.
        EXPECT_TRUE(QTest::qWaitFor(
            [text] { return text->Text().contains(QStringLiteral("Shoes on sale")); }, 30000))
            << text->Text().toStdString();
        EXPECT_THAT(err.str(), StartsWith(kRichText));
        EXPECT_THAT(err.str(), HasSubstr(GetParam().says));
        EXPECT_THAT(err.str(), HasSubstr(path.toStdString()));
        EXPECT_THAT(err.str(), EndsWith("\n"));
    } else {
        EXPECT_EQ(text, nullptr) << "the web view";
        // Stricter than counting the program's own lines: with the web view the factory must write
        // nothing whatever.
        EXPECT_EQ(err.str(), "");
    }
    EXPECT_EQ(OwnLines(err.str()).size(), GetParam().says ? 1u : 0u) << err.str();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialogs->boxes.isEmpty());
    // Tried once: another pane asked for is of the same form and says nothing more.
    const std::unique_ptr<qelv::AnnouncementPane> another = services.panes->Create(window, {});
    ASSERT_NE(another, nullptr);
    // Both sides are true for the rich text and both false for the web view. The count below still
    // being 1 or 0 shows that the second pane added no line.
    EXPECT_EQ(qobject_cast<qelv::TextPane*>(another->Widget()) != nullptr, text != nullptr);
    EXPECT_EQ(OwnLines(err.str()).size(), GetParam().says ? 1u : 0u) << err.str();
}

INSTANTIATE_TEST_SUITE_P(AnnouncementPaneFactory, AnnouncementPaneFactory,
                         testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<PluginRow>& row) {
                             return row.param.name;
                         });

// The program from a folder without its web plugin: it starts, says in one line that the
// announcement shows as rich text and why, and still closes as it should.
TEST(AnnouncementPaneProgram, StartsWithoutItsWebPlugin) {
    // Without a plugin in the build, its absence beside the copied program would show nothing
    // special.
    if (!kPluginBuilt) GTEST_SKIP() << "this build has no web plugin to miss";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
    const QString program = root.filePath(QStringLiteral("bin/qelv-login"));
    // The copy stands in a folder of its own, so the program looks for the plugin beside it and
    // not in the build folder; the path expected at the end relies on this.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QELV_LOGIN_PROGRAM), program));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("runtime")));
    // Mode 0700: a runtime folder has to be open to its owner alone.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The platform comes from the command line below, so one inherited from the test run is taken
    // out. Home, settings and runtime folders all lie in the temporary root, which keeps the
    // user's own settings out of the run.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(program, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(client.waitForStarted());
    QByteArray err;
    // Ends when the line's beginning has been seen, when the program has stopped, or after 30
    // seconds. The search covers all the text so far, since the line may come in pieces.
    const QDeadlineTimer deadline(30000);
    while (!err.contains(kRichText) && !deadline.hasExpired() &&
           client.state() == QProcess::Running) {
        // This watches standard output, the current read channel, so its result is not used; it
        // serves as a pause of at most 100 ms before stderr is emptied.
        client.waitForReadyRead(100);
        err += client.readAllStandardError();
    }
    ASSERT_EQ(client.state(), QProcess::Running) << err.toStdString();
    // Comes before the kill because SIGTERM's default action would end the program by signal, with
    // no exit code of its own to check.
    ASSERT_TRUE(WaitUntilCatches(client, SIGTERM)) << err.toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    ASSERT_TRUE(client.waitForFinished(30000));
    // What was written while closing is added too, so the single line expected below covers the
    // whole run.
    err += client.readAllStandardError();
    // The shell's convention for an end by signal: SIGTERM is 15 on Linux, so 143.
    EXPECT_EQ(client.exitCode(), 128 + SIGTERM);
    const std::vector<std::string> lines = OwnLines(err.toStdString());
    ASSERT_EQ(lines.size(), 1u) << err.toStdString();
    EXPECT_THAT(lines[0], StartsWith(kRichText));
    EXPECT_THAT(lines[0],
                HasSubstr("no web plugin at " +
                          root.filePath(QStringLiteral("bin/qelv_web_plugin.so")).toStdString()));
}

}  // namespace
