#pragma once
// Whether a program has its signal handlers in place yet: a signal sent before then ends it by the
// signal's default action, not by the handler a test means to check.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

// True once the process catches `number` (its handler is installed).
inline bool Catches(qint64 pid, int number) {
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

// Waits until the running program catches `number`.
inline bool WaitUntilCatches(const QProcess& program, int number) {
    const QDeadlineTimer deadline(30000);
    while (!Catches(program.processId(), number) && !deadline.hasExpired() &&
           program.state() == QProcess::Running)
        QThread::msleep(20);
    return Catches(program.processId(), number);
}
