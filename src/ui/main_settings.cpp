// The settings file, the browser list and the machine identity of the window.

#include <QByteArray>
#include <QFile>
#include <QRadioButton>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/identity.h"
#include "core/ports/password_store.h"
#include "core/ports/settings_store.h"
#include "core/settings.h"
#include "ui/gbk.h"
#include "ui/main.h"

namespace qelv {

namespace {

const QString kUserNotSaved = QStringLiteral("用户名中有无法保存的字符，仍保留原来保存的用户名!");
const QString kPasswordNotSaved = QStringLiteral("密码中有无法保存的字符，未记住密码!");
const QString kPathNotAdded = QStringLiteral("浏览器路径中有无法保存的字符，未添加!");

// The browser list's view of the window: its file dialog, its message box and the file check.
class WindowBrowserHost : public BrowserListHost {
public:
    WindowBrowserHost(const Services& services, const QString& filter)
        : m_services(services), m_filter(filter) {}

    std::optional<std::string> ChooseFile() override {
        const QString path = m_services.dialogs->OpenFile(QString(), m_filter);
        if (path.isEmpty()) return std::nullopt;
        std::optional<std::string> gbk = ToGbk(path);
        if (!gbk) m_services.dialogs->ShowMessage(kPathNotAdded);
        return gbk;
    }

    bool FileExists(const std::string& path) override { return m_services.browserFileExists(path); }

    bool IsScript(const std::string& path) override { return m_services.browserFileIsScript(path); }

    void ShowMessage(const std::string& text) override {
        m_services.dialogs->ShowMessage(FromGbk(text));
    }

private:
    const Services& m_services;
    const QString& m_filter;
};

// A path as the file system names it: bytes that need not be GBK, nor UTF-8, or UTF-16 units.
QString FromNativePath(const std::string& native) {
    return QFile::decodeName(QByteArray::fromStdString(native));
}
QString FromNativePath(const std::wstring& native) { return QString::fromStdWString(native); }

QString DisplayPath(const std::filesystem::path& path) { return FromNativePath(path.native()); }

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
    return ExceptionText(error);
}

// The exception behind a settings problem, in words.
QString CauseText(const std::exception_ptr& cause) {
    if (!cause) return {};
    try {
        std::rethrow_exception(cause);
    } catch (const PasswordStoreError& error) {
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

void TwinMain::LoadSettings() {
    SettingsForm form;
    std::vector<SettingsError> errors = services.settings->Load(form, state);
    edUser->setText(FromGbk(form.user));
    edPass->setText(FromGbk(form.password));
    cbSavePass->setChecked(form.savePass);
    cbSaveSet->setChecked(form.saveSet);
    QRadioButton* const radios[] = {RadioButton0, RadioButton1, RadioButton2, RadioButton3,
                                    RadioButton4};
    const int checked = form.checkedRadio >= 0 && form.checkedRadio <= 4 ? form.checkedRadio : 0;
    // Runs RadioButtonClick through the button's signal, which sets siteIndex.
    radios[checked]->setChecked(true);
    m_browsers = form.browsers;
    ShowBrowserList();
    SetDefaultCheckPassUrl();

    // Made at every load, as the defaults of a first run; a failure ends the show handler here.
    const std::string newGuid = services.probes->NewGuidText();
    const std::string now = DateTimeText(services.now());
    for (SettingsError& error : services.settings->LoadIdentity(state, newGuid, now))
        errors.push_back(std::move(error));
    // A damaged value costs only itself: the box names it and the start goes on.
    // The sentences end in their own stop: no "." is added behind them.
    if (!errors.empty()) {
        QStringList lines;
        for (const SettingsError& error : errors) lines << SettingsErrorText(error);
        services.dialogs->ShowError(lines.join(QLatin1Char('\n')));
    }
}

void TwinMain::SetPcId() { state.pcId = ComposePcId(state.pcGuid, state.pcTime, *services.probes); }

void TwinMain::SetPcType() { state.pcType = MachineTypeText(*services.probes); }

void TwinMain::FormCloseQuery() {
    // The close is never refused: a save that fails is reported here and the window still closes.
    try {
        QStringList problems;
        SettingsForm form;
        const std::optional<std::string> user = ToGbk(edUser->text());
        const std::optional<std::string> password = ToGbk(edPass->text());
        if (!user) problems << kUserNotSaved;
        form.user = user.value_or(std::string());
        form.savePass = cbSavePass->isChecked();
        if (form.savePass && !password) {
            problems << kPasswordNotSaved;
            form.savePass = false;
        }
        form.password = password.value_or(std::string());
        form.saveSet = cbSaveSet->isChecked();
        form.browsers = m_browsers;
        form.browsers.selected = ComboBox1->currentIndex();

        const std::vector<SettingsError> errors = services.settings->Save(form, state, !user);
        for (const SettingsError& error : errors) problems << SettingsErrorText(error);
        if (!problems.isEmpty()) services.dialogs->ShowError(problems.join(QLatin1Char('\n')));
    } catch (const SettingsWriteError& error) {
        services.dialogs->ShowError(
            ErrorReportText(QStringLiteral("Unable to write to ") + DisplayPath(error.path())));
    } catch (const std::exception& error) {
        services.dialogs->ShowError(ErrorReportText(ExceptionText(error)));
    }
}

void TwinMain::ShowBrowserList() {
    ComboBox1->clear();
    for (const std::string& entry : m_browsers.entries) ComboBox1->addItem(FromGbk(entry));
    ComboBox1->setCurrentIndex(m_browsers.selected);
}

void TwinMain::ComboBox1Change() {
    m_browsers.selected = ComboBox1->currentIndex();
    WindowBrowserHost host(services, OpenDialog1.filter);
    // The list shows the user's pick while the dialog is open; the outcome is shown either way.
    try {
        qelv::ComboBox1Change(m_browsers, state, host);
    } catch (...) {
        ShowBrowserList();
        throw;
    }
    ShowBrowserList();
}

void TwinMain::CheckBrowserExists(int index) {
    WindowBrowserHost host(services, OpenDialog1.filter);
    qelv::CheckBrowserExists(m_browsers, state, index, host);
    ShowBrowserList();
}

void TwinMain::ImgClearClick() {
    m_browsers.selected = ComboBox1->currentIndex();
    WindowBrowserHost host(services, OpenDialog1.filter);
    qelv::ImgClearClick(m_browsers, state, host);
    ShowBrowserList();
}

void TwinMain::ShowDiagnosticsBox(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    if (!AsksForDiagnostics(button == Qt::RightButton, shift.testFlag(Qt::ControlModifier),
                            shift.testFlag(Qt::ShiftModifier), shift.testFlag(Qt::AltModifier)))
        return;
    services.dialogs->ShowMessage(FromGbk(DiagnosticsText(state.pcId, *services.probes)));
}

}  // namespace qelv
