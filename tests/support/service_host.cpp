/*
 * Controls the service through one shell script, run to its end each time: Start() passes it
 * "start" and the folder, the destructor "stop" and the same folder. That temporary folder ties
 * the two calls together, and State() names a file in it.
 */
#include "support/service_host.h"

#include <QDir>
#include <QProcess>

#include "qelv_build_config.h"

namespace qelv::test {

ServiceHost::~ServiceHost() {
    // Members are destroyed after this body, so the folder still exists while the script runs.
    if (m_started) Run({QStringLiteral("stop"), m_dir.path()});
}

bool ServiceHost::Start() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    // The macro expands to the array's elements; joined with commas again, they reach the script
    // as one argument.
    const int offsets[] = {QELV_SCRAMBLE_OFFSETS};
    QStringList list;
    for (int offset : offsets) list << QString::number(offset);
    m_started =
        Run({QStringLiteral("start"), m_dir.path(), QStringLiteral("python3"),
             QDir(QStringLiteral(QELV_TOOLS_DIR)).filePath(QStringLiteral("reference_service.py")),
             QStringLiteral("--sign-constant"), QStringLiteral(QELV_SIGN_CONSTANT),
             QStringLiteral("--offsets"), list.join(QLatin1Char(','))});
    return m_started;
}

std::string ServiceHost::State() const {
    return QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral("state"))).toStdString();
}

bool ServiceHost::Run(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sh"),
                  QStringList{QDir(QStringLiteral(QELV_TEST_SUPPORT_DIR))
                                  .filePath(QStringLiteral("reference_service.sh"))} +
                      arguments);
    // waitForFinished is false both when sh cannot start and after two minutes. The exit status is
    // looked at before the exit code, which means something only after a normal exit.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("reference_service.sh failed: ") +
                  QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

}  // namespace qelv::test
