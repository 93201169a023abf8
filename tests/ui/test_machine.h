#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "fakes/fake_identity_probes.h"
#include "ui/gbk.h"

// A path as the file system names it (bytes on Linux, UTF-16 on Windows), and back.
inline std::string NativeName(const QString& path, char) {
    return QFile::encodeName(path).toStdString();
}
inline std::wstring NativeName(const QString& path, wchar_t) { return path.toStdWString(); }
inline QString DisplayName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}
inline QString DisplayName(const std::wstring& name) { return QString::fromStdWString(name); }

inline std::filesystem::path NativePath(const QString& path) {
    return NativeName(path, std::filesystem::path::value_type{});
}
inline QString DisplayPath(const std::filesystem::path& path) { return DisplayName(path.native()); }

// A folder of the test's own that stands in for the user's configuration folder.
inline std::filesystem::path TemporarySettingsFolder(const QTemporaryDir& dir) {
    return NativePath(QDir(dir.path()).filePath(QStringLiteral("config/qelv")));
}

// The made-up machine of the window tests: fake identifiers (with `real`, this machine's) whose
// Windows directory is a temporary folder of the test's own, where the window keeps its settings;
// the folder lives as long as the probes.
class TemporaryFolderProbes : public qelv::test::FakeIdentityProbes {
public:
    TemporaryFolderProbes() : m_dir(std::make_shared<QTemporaryDir>()) {
        settingsFolder = TemporarySettingsFolder(*m_dir);
        windowsDir = qelv::ToGbk(DisplayPath(settingsFolder)).value_or("");
    }

    std::filesystem::path settingsFolder;

private:
    std::shared_ptr<QTemporaryDir> m_dir;
};
