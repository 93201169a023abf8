// The built program itself, run as a user or the session would run it.
#include <gtest/gtest.h>

#include <signal.h>
#include <ostream>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <string>

#include "test_window.h"
#include "ui/signals.h"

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

// True once the process catches `number` (its handler is installed).
bool Catches(qint64 pid, int number) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (number - 1) & 1);
    }
    return false;
}

struct SignalRow {
    const char* name;
    int number;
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
    const QDeadlineTimer deadline(30000);
    while (!Catches(program.processId(), number) && !deadline.hasExpired() &&
           program.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(Catches(program.processId(), number))
        << program.readAllStandardError().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), number), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + number);
    EXPECT_TRUE(
        QFileInfo::exists(home.path() + QStringLiteral("/config/qelv/Qelv_shoes_login.ini")));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramSignal,
                         testing::Values(SignalRow{"Terminate", SIGTERM},
                                         SignalRow{"Interrupt", SIGINT},
                                         SignalRow{"HangUp", SIGHUP}),
                         [](const testing::TestParamInfo<SignalRow>& row) {
                             return row.param.name;
                         });

// A second signal while the first one's close is under way ends the program at once.
TEST(CloseOnSignalsDeathTest, SecondSignalEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto dialogs = std::make_shared<RecordingDialogs>();
            qelv::TwinMain window(TestConfig(), TestServices(dialogs));
            qelv::CloseOnSignals closeOnSignals(window);
            raise(SIGTERM);
            raise(SIGHUP);
            std::_Exit(0);
        },
        testing::ExitedWithCode(128 + SIGHUP), "");
}

}  // namespace
