// The web view's module, loaded after the window's first frame: a module that is missing or
// cannot be loaded leaves the pane empty with one line on stderr, and the window goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "caught_signals.h"
#include "test_window.h"
#include "ui/panes/web/module_panes.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Begins with the prefix OwnLines looks for; if the two drift apart, the line counts below fail.
constexpr char kEmptyPane[] = "qelv-login: the announcement pane stays empty: ";

// A false from put means the setup failed, and the test stops before any window is made. It is a
// plain function pointer, so the lambdas in the table can capture nothing.
struct ModuleRow {
    const char* name;
    // Puts what the row is about at the module's path.
    bool (*put)(const QString& path);
    // What the line says besides the path.
    const char* says;
};

const ModuleRow kModules[] = {
    {.name = "Missing", .put = [](const QString&) { return true; }, .says = "no module at "},
    {.name = "NotALibrary",
     .put =
         [](const QString& path) {
             // The file is closed when the lambda returns, so its bytes are written out before the
             // loader looks at the path.
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("not a library\n") > 0;
         },
     .says = "is not a valid ELF object"},
    {.name = "LibraryWithoutPluginData",
     .put =
         [](const QString& path) {
             // A real shared library, so it gets past the ELF check of the row above and fails
             // only for want of plugin data.
             return QFile::copy(QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                    QStringLiteral("/libQt6Concurrent.so.6"),
                                path);
         },
     .says = "Failed to extract plugin meta data"},
    {.name = "AnotherKindOfPlugin",
     .put =
         [](const QString& path) {
             // A real Qt plugin with plugin data of its own, but for image formats, so it is the
             // kind of plugin that is refused.
             return QFile::copy(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                    QStringLiteral("/imageformats/libqgif.so"),
                                path);
         },
     .says = " is no announcement pane module"},
    {.name = "BuiltForAnotherVersion",
     .put =
         [](const QString& path) {
             // The expected text stops at the slash after the interface name, so the row holds
             // whatever version number follows.
             return QFile::copy(QStringLiteral(QELV_OTHER_VERSION_PANE), path);
         },
     .says = " was built for another version of the program (org.qelv.PaneModule/"},
};

// GoogleTest finds this through the type's namespace, so it has to stay beside ModuleRow; failures
// then show the row's name.
void PrintTo(const ModuleRow& row, std::ostream* os) { *os << row.name; }

class PaneModule : public testing::TestWithParam<ModuleRow> {};

// The lines of the program's own in what it wrote to stderr (Qt's platforms add their own notes).
std::vector<std::string> OwnLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a newline is returned too, so unfinished output is counted as well.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("qelv-login:")) lines.push_back(line);
    return lines;
}

TEST_P(PaneModule, LeavesThePaneEmptyWithOneLineAndTheWindowGoesOn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("qelv_web_pane.so"));
    ASSERT_TRUE(GetParam().put(path));
    std::ostringstream err;
    auto dialogs = std::make_shared<RecordingDialogs>();
    qelv::Services services = TestServices(dialogs);
    // The module is loaded after the first frame, so its line can arrive well after this call. err
    // is declared before services and window and therefore outlives both.
    services.panes = qelv::LoadPaneModule({path}, err);
    TestedWindow window(TestConfig(), services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));

    // Qt's own QTRY_ macros would end the test without telling GoogleTest.
    ASSERT_TRUE(QTest::qWaitFor([&err] { return !err.str().empty(); }, 30000))
        << "nothing said about the module";
    EXPECT_THAT(err.str(), StartsWith(kEmptyPane));
    EXPECT_THAT(err.str(), HasSubstr(GetParam().says));
    EXPECT_THAT(err.str(), HasSubstr(path.toStdString()));
    EXPECT_THAT(err.str(), testing::EndsWith("\n"));
    EXPECT_EQ(OwnLines(err.str()).size(), 1u) << err.str();
    EXPECT_EQ(window.WebBrowser1(), nullptr);
    EXPECT_TRUE(window.isVisible());
    // The failure is told on stderr only; the user gets no message box.
    EXPECT_TRUE(dialogs->boxes.isEmpty());
    // Tried once: another pane asked for says nothing more.
    EXPECT_EQ(services.panes->Create(window, {}), nullptr);
    // err still holds the first line, so a second report would make this count 2.
    EXPECT_EQ(OwnLines(err.str()).size(), 1u) << err.str();
}

INSTANTIATE_TEST_SUITE_P(PaneModule, PaneModule, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<ModuleRow>& row) {
                             return row.param.name;
                         });

// The program from a folder without its module: it starts, says why the pane is empty in one line,
// and still closes as it should.
TEST(PaneModuleProgram, StartsWithoutItsModule) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
    const QString program = root.filePath(QStringLiteral("bin/qelv-login"));
    // Only the executable is copied, which leaves its new folder without a module. QFile::copy
    // keeps the permissions, so the copy can be run.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QELV_LOGIN_PROGRAM), program));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("runtime")));
    // Qt warns about a runtime directory that others can access, so it is open to the owner alone.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Home, settings and runtime paths all point into the temporary folder, so the run neither
    // reads nor changes those of the person running the tests.
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(program, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(client.waitForStarted());
    QByteArray err;
    const QDeadlineTimer deadline(30000);
    // Output arrives in pieces, so it is gathered until the prefix is complete, the time is up or
    // the program has ended. The rest of the line may still be on its way at that point.
    while (!err.contains(kEmptyPane) && !deadline.hasExpired() &&
           client.state() == QProcess::Running) {
        client.waitForReadyRead(100);
        err += client.readAllStandardError();
    }
    ASSERT_EQ(client.state(), QProcess::Running) << err.toStdString();
    // Until a process has its own handler, SIGTERM simply kills it, so the signal is sent only
    // once the program catches it.
    ASSERT_TRUE(WaitUntilCatches(client, SIGTERM)) << err.toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    ASSERT_TRUE(client.waitForFinished(30000));
    // Picks up what came after the loop, including the end of a line that was cut short; the lines
    // are split only after this.
    err += client.readAllStandardError();
    // SIGTERM is 15, so the program must return 143 itself; a process killed by the signal has no
    // exit code of its own.
    EXPECT_EQ(client.exitCode(), 128 + SIGTERM);
    const std::vector<std::string> lines = OwnLines(err.toStdString());
    ASSERT_EQ(lines.size(), 1u) << err.toStdString();
    EXPECT_THAT(lines[0], StartsWith(kEmptyPane));
    // The path named is the one beside the copied executable, which shows that the module is
    // looked for there and not where the program was built.
    EXPECT_THAT(lines[0],
                HasSubstr("no module at " +
                          root.filePath(QStringLiteral("bin/qelv_web_pane.so")).toStdString()));
}

}  // namespace
