// The settings file, the browser list and the machine identity of the window.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/identity.h"
#include "core/pages.h"
#include "core/ports/settings_store.h"
#include "core/settings.h"
#include "ui/gbk.h"
#include "ui/main.h"
#include "ui/settings_errors.h"

namespace qelv {

namespace {

const QString kPathNotAdded = QStringLiteral("浏览器路径中有无法保存的字符，未添加!");

// The browser list's view of the window: its file dialog and its message box.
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

    void ShowMessage(const std::string& text) override {
        m_services.dialogs->ShowMessage(FromGbk(text));
    }

private:
    const Services& m_services;
    const QString& m_filter;
};

}  // namespace

void TwinMain::LoadSettings() {
    SettingsSnapshot loaded = services.settings->Load();
    const SettingsForm& form = loaded.form;
    edUser->setText(FromGbk(form.user));
    edPass->setText(FromGbk(form.password));
    cbSavePass->setChecked(form.savePass);
    cbSaveSet->setChecked(form.saveSet);
    // Runs RadioButtonClick through the group's signal; a number that is no station checks the
    // main one.
    QAbstractButton* const stored = m_stations->button(form.checkedRadio);
    (stored ? stored : m_stations->button(0))->setChecked(true);
    m_browsers = form.browsers;
    SelectBrowser(m_browsers, state, form.browsers.selected);
    ShowBrowserList();
    SetDefaultCheckPassUrl(state, config);

    // Made at every load, as the defaults of a first run; a failure ends the show handler here.
    const std::string newGuid = services.probes->NewGuidText();
    const std::string now = DateTimeText(services.clock->LocalNow());
    std::vector<SettingsError>& errors = loaded.errors;
    for (SettingsError& error : LoadIdentity(loaded.identity, state, newGuid, now))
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

bool TwinMain::FormCloseQuery() {
    // The close is never refused: a save that fails is reported here and the window still closes.
    try {
        QStringList problems;
        SettingsForm form;
        const std::optional<std::string> user = ToGbk(edUser->text());
        const std::optional<std::string> password = ToGbk(edPass->text());
        if (!user) problems << UserNotSavedText();
        form.user = user.value_or(std::string());
        form.savePass = cbSavePass->isChecked();
        if (form.savePass && !password) {
            problems << PasswordNotSavedText();
            form.savePass = false;
        }
        form.password = password.value_or(std::string());
        form.saveSet = cbSaveSet->isChecked();
        form.browsers = m_browsers;
        form.browsers.selected = ComboBox1->currentIndex();

        const std::vector<SettingsError> errors = services.settings->Save(form, state, !user);
        for (const SettingsError& error : errors) problems << SettingsErrorText(error);
        if (problems.isEmpty()) return true;
        services.dialogs->ShowError(problems.join(QLatin1Char('\n')));
    } catch (const SettingsWriteError& error) {
        services.dialogs->ShowError(ErrorReportText(SettingsWriteErrorText(error)));
    } catch (const std::exception& error) {
        services.dialogs->ShowError(ErrorReportText(ExceptionText(error)));
    }
    return false;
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
        PickBrowser(m_browsers, state, host, *services.browserFiles);
    } catch (...) {
        ShowBrowserList();
        throw;
    }
    ShowBrowserList();
}

void TwinMain::CheckBrowserExists(int index) {
    WindowBrowserHost host(services, OpenDialog1.filter);
    DropMissingBrowser(m_browsers, state, index, host, *services.browserFiles);
    ShowBrowserList();
}

void TwinMain::ImgClearClick() {
    m_browsers.selected = ComboBox1->currentIndex();
    WindowBrowserHost host(services, OpenDialog1.filter);
    ClearBrowser(m_browsers, state, host);
    ShowBrowserList();
}

// A press on Advanced, once its pressed face shows: the diagnostics box, when asked for.
void TwinMain::ImageSetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    if (!AsksForDiagnostics(button == Qt::RightButton, shift.testFlag(Qt::ControlModifier),
                            shift.testFlag(Qt::ShiftModifier), shift.testFlag(Qt::AltModifier)))
        return;
    services.dialogs->ShowMessage(FromGbk(DiagnosticsText(state.pcId, *services.probes)));
}

}  // namespace qelv
