// The login of the window: the protocol's view of the window, the Login and Help buttons and the
// opening of pages.

#include <optional>
#include <string>

#include "core/browsers.h"
#include "core/login.h"
#include "core/login_messages.h"
#include "core/pages.h"
#include "platform/busy_fetch.h"
#include "platform/gbk.h"
#include "ui/main.h"

namespace qelv {

ClientState& TwinMain::State() { return state; }

const Config& TwinMain::Configuration() const { return config; }

std::optional<std::string> TwinMain::UserText() { return ToGbk(edUser->text()); }

std::optional<std::string> TwinMain::PassText() { return ToGbk(edPass->text()); }

std::string TwinMain::GetPcName() { return services.probes->GetPcName(); }

std::string TwinMain::GetCpuId() { return services.probes->GetCpuId(); }

std::string TwinMain::GetDiskId() { return services.probes->GetDiskId(); }

std::string TwinMain::GetNetId() { return services.probes->GetNetId(); }

void TwinMain::ShowNotice(std::string_view text) { services.dialogs->ShowNotice(FromGbk(text)); }

PageResult TwinMain::GetPage(std::string_view url) {
    // The window keeps painting but takes no input until the reply is in, so no second login,
    // click or close can run in between.
    return FetchWhileBusy(*services.http, url, services.threads);
}

void TwinMain::OpenPage(std::string_view url) {
    const std::optional<std::string> target = PageTarget(*this, url);
    if (!target) return;
    if (state.browser == kInternetExplorer) {
        // The desktop's default browser stands in for Internet Explorer.
        if (!services.launcher->OpenInDefaultBrowser(*target))
            services.dialogs->ShowMessage(FromGbk(kIeOpenErrorMessage));
        return;
    }
    // A failed start is not reported: the browser's file is checked when it is chosen.
    services.launcher->StartBrowser(state.browser, *target);
}

void TwinMain::CloseWindow() {
    // Saves the settings now; the program ends once the running handler has returned.
    close();
}

void TwinMain::actLoginExecute() { LoginExecute(*this); }

void TwinMain::actHelpExecute() { OpenPage(HelpUrl(config)); }

}  // namespace qelv
