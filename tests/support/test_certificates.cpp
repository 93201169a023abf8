/*
 * Runs a shell script that writes certificates and keys into a temporary folder, then hands out
 * paths and text from there. Make() has to succeed first, since the other methods read what it
 * left and do not run it themselves.
 */
#include "support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qelv::test {

bool TestCertificates::Make() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sh"), {QDir(QStringLiteral(QELV_TEST_SUPPORT_DIR))
                                             .filePath(QStringLiteral("test_certificates.sh")),
                                         m_dir.path()});
    // A script that cannot start, runs over two minutes, crashes or returns non-zero counts as
    // failed, and its merged output goes into the error.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = QStringLiteral("test_certificates.sh failed: ") +
                  QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

// Only builds the path; whether the file exists is not looked at.
std::string TestCertificates::Path(const char* name) const {
    return QFile::encodeName(m_dir.filePath(QString::fromLatin1(name))).toStdString();
}

// Empty when the file cannot be opened, as before Make().
std::string TestCertificates::AuthorityPem() const {
    QFile file(m_dir.filePath(QStringLiteral("authority.pem")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace qelv::test
