/*
 * Stands in for a browser with a shell script that records its own arguments. The constructor
 * writes the script into the temporary folder, each run leaves one launch file beside it, and
 * Launches() rebuilds the argument lists from those files on every call. The folder is the only
 * link between script and object, so WaitForLaunches() polls it.
 */
#include "support/fake_browser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>

namespace qelv::test {

FakeBrowser::FakeBrowser() {
    if (!m_dir.isValid()) return;
    const QString script = m_dir.filePath(QStringLiteral("browser.sh"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray dir = m_dir.path().toLocal8Bit();
    dir.replace('\'', "'\\''");
    // A record is the argument count and then the arguments, each ended by a NUL, which no
    // argument can contain. It gets its final name only once whole, so a reader meets no
    // half-written one.
    file.write(
        "#!/bin/sh\n"
        "dir='" +
        dir +
        "'\n"
        "name=\"$dir/launch.$(date +%s%N).$$\"\n"
        "printf '%s\\0' \"$#\" \"$@\" > \"$name.tmp\" && mv \"$name.tmp\" \"$name\"\n");
    file.close();
    m_valid = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::string FakeBrowser::Path() const {
    return m_dir.filePath(QStringLiteral("browser.sh")).toStdString();
}

std::vector<QByteArrayList> FakeBrowser::Launches() const {
    QDir dir(m_dir.path());
    QStringList names = dir.entryList({QStringLiteral("launch.*")}, QDir::Files, QDir::Name);
    // The pattern "launch.*" also matches records still being written.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.endsWith(QStringLiteral(".tmp")); }),
                names.end());
    std::vector<QByteArrayList> launches;
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArrayList fields = file.readAll().split('\0');
        if (!fields.isEmpty()) fields.removeLast();  // after the last terminator
        if (fields.isEmpty()) continue;
        // The arguments "a" and "" are stored as 2, "a", "": the count comes off first, and empty
        // arguments survive.
        const int count = fields.takeFirst().toInt();
        while (fields.size() > count) fields.removeLast();
        launches.push_back(fields);
    }
    return launches;
}

std::vector<QByteArrayList> FakeBrowser::WaitForLaunches(std::size_t count, int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    std::vector<QByteArrayList> launches = Launches();
    while (launches.size() < count && timer.elapsed() < timeoutMs) {
        QThread::msleep(20);
        launches = Launches();
    }
    return launches;
}

}  // namespace qelv::test
