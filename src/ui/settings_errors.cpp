/*
 * Turns the settings code's problem codes, paths and captured exceptions into text for the user.
 * SettingsErrorText picks the sentence from the problem code and takes the detail from CauseText,
 * which rethrows the stored exception to learn its type; a password store error goes on to
 * PasswordKeyText for wording of its own. Nothing is shown or logged here: callers get a QString.
 */
#include "ui/settings_errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <exception>
#include <filesystem>
#include <string>

#include "core/ports/password_store.h"
#include "ui/error_report.h"

namespace qelv {

namespace {

// A path as the file system names it: bytes that need not be GBK, nor UTF-8, or UTF-16 units.
[[maybe_unused]] QString FromNativePath(const std::string& native) {
    return QFile::decodeName(QByteArray::fromStdString(native));
}
// std::filesystem::path::native() returns std::string on Unix and std::wstring on Windows, so
// overload resolution picks the conversion without an #if. The other overload then goes unused,
// hence maybe_unused on both.
[[maybe_unused]] QString FromNativePath(const std::wstring& native) {
    return QString::fromStdWString(native);
}

// With the system's separators: a folder of the system joined with a name must not read "C:/a\\b".
QString DisplayPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(FromNativePath(path.native()));
}

QString PasswordKeyText(const PasswordStoreError& error) {
    const QString path = DisplayPath(error.path());
    switch (error.problem()) {
        case PasswordKeyProblem::NoFolder:
            return QStringLiteral("不知道密码密钥所在的文件夹。");
        case PasswordKeyProblem::LibraryNotStarted:
            return QStringLiteral("加密库无法启动。");
        case PasswordKeyProblem::FolderUnreadable:
            return QStringLiteral("密码密钥文件夹 %1 无法读取。").arg(path);
        case PasswordKeyProblem::FolderNotPrivate:
            return QStringLiteral("密码密钥文件夹 %1 不是本用户的私有文件夹，已拒绝使用。")
                .arg(path);
        case PasswordKeyProblem::FolderNotMade:
            return QStringLiteral("无法创建密码密钥文件夹 %1。").arg(path);
        case PasswordKeyProblem::KeyUnreadable:
            return QStringLiteral("密码密钥 %1 无法读取。").arg(path);
        case PasswordKeyProblem::KeyNotPrivate:
            return QStringLiteral("密码密钥 %1 不是本用户的私有文件，已拒绝使用。").arg(path);
        case PasswordKeyProblem::KeyDamaged:
            return QStringLiteral("密码密钥 %1 已损坏。").arg(path);
        case PasswordKeyProblem::KeyNotMade:
            return QStringLiteral("无法在 %1 中创建密码密钥。").arg(path);
        case PasswordKeyProblem::ProtectionRefused:
            return QStringLiteral("系统的数据保护拒绝了密码。");
    }
    // Reached only by a value with no case above. With no default label, a compiler can warn when
    // a new enumerator lacks its text.
    return ExceptionText(error);
}

// The exception behind a settings problem, in words.
QString CauseText(const std::exception_ptr& cause) {
    // Rethrowing a null exception_ptr is undefined, so a problem without a cause gives an empty
    // text here.
    if (!cause) return {};
    try {
        std::rethrow_exception(cause);
    } catch (const PasswordStoreError& error) {
        // Handlers are tried in order, so the specific type must stay ahead of std::exception to
        // get its own wording.
        return PasswordKeyText(error);
    } catch (const std::exception& error) {
        return ExceptionText(error);
    } catch (...) {
        return {};
    }
}

}  // namespace

QString SettingsErrorText(const SettingsError& error) {
    const QString key = QString::fromStdString(error.key);
    switch (error.problem) {
        case SettingsProblem::Damaged:
            // Both values go into one arg() call, which fills the places in a single pass: a key
            // that itself holds "%2" stays as it is, where chained calls would put the cause into
            // it.
            return QStringLiteral("设置文件中\"%1\"的值已损坏（%2），已使用默认值。")
                .arg(key, CauseText(error.cause));
        case SettingsProblem::PasswordUnreadable:
            return QStringLiteral("记住的密码无法读取：") + CauseText(error.cause);
        case SettingsProblem::PasswordNotProtected:
            return QStringLiteral("无法记住密码：") + CauseText(error.cause);
        case SettingsProblem::HoldsLineBreak:
            return QStringLiteral("\"%1\"的值含有换行符，未保存。").arg(key);
    }
    return CauseText(error.cause);
}

QString SettingsWriteErrorText(const SettingsWriteError& error) {
    return QStringLiteral("Unable to write to ") + DisplayPath(error.path());
}

QString UserNotSavedText() {
    return QStringLiteral("用户名中有无法保存的字符，仍保留原来保存的用户名!");
}

QString PasswordNotSavedText() { return QStringLiteral("密码中有无法保存的字符，未记住密码!"); }

}  // namespace qelv
