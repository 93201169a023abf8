/*
 * Runs the Python proxy as a child process and talks to it through its standard streams. The child
 * first prints its port, which Start() waits for, then a line for each request, which Requests()
 * gathers; closing its input ends it. Start() must have succeeded before Url() or Requests() is
 * used.
 */
#include "support/loopback_proxy.h"

#include <QDir>
#include <QElapsedTimer>

namespace qelv::test {

LoopbackProxy::~LoopbackProxy() {
    if (!m_process) return;
    m_process->closeWriteChannel();  // the proxy ends with its standard input
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool LoopbackProxy::Start() {
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"),
                     {QDir(QStringLiteral(QELV_TEST_SUPPORT_DIR))
                          .filePath(QStringLiteral("loopback_proxy.py"))});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (!m_process->canReadLine() && timer.elapsed() < 20000) {
        // A wait of 1 s without output is no failure while the child runs; only its end or the 20
        // s limit stops the loop.
        if (!m_process->waitForReadyRead(1000) && m_process->state() != QProcess::Running) break;
    }
    const QByteArray line = m_process->readLine();
    if (!line.startsWith("PORT ")) {
        m_error = QStringLiteral("the proxy did not report its port: ") + QString::fromLatin1(line);
        return false;
    }
    // "PORT 8123" without its first five characters gives 8123; text that is no number gives 0.
    m_port = line.mid(5).trimmed().toInt();
    return m_port > 0;
}

std::string LoopbackProxy::Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

// Lines read once are gone from the pipe, so they are kept in m_requests and each call returns the
// whole list.
QByteArrayList LoopbackProxy::Requests() {
    // Each line is written before the request is answered, so it is in the pipe by now.
    while (m_process->waitForReadyRead(200)) {
    }
    while (m_process->canReadLine()) {
        const QByteArray line = m_process->readLine().trimmed();
        if (line.startsWith("REQUEST ")) m_requests.append(line.mid(8));
    }
    return m_requests;
}

}  // namespace qelv::test
