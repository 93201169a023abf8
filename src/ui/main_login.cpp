// The login of the window: the protocol's view of the window, the Login and Help buttons and the
// opening of pages.

#include <QCoreApplication>
#include <optional>
#include <string>

#include "core/browsers.h"
#include "core/errors.h"
#include "core/login.h"
#include "core/login_messages.h"
#include "core/page_fetch.h"
#include "core/pages.h"
#include "ui/busy_http_client.h"
#include "ui/gbk.h"
#include "ui/main.h"

namespace qelv {

void TwinMain::ShowNotice(std::string_view text) {
    if (m_sessionEnded) throw SilentAbort{};
    services.dialogs->ShowNotice(FromGbk(text));
    // The session may have ended while the box was up; the login's next step must not run.
    if (m_sessionEnded) throw SilentAbort{};
}

void TwinMain::OpenPage(std::string_view url) {
    if (m_sessionEnded) throw SilentAbort{};
    const std::optional<std::string> target = PageTarget(config, state, *this, url);
    if (!target) return;
    if (state.browser == kInternetExplorer) {
        // The desktop's default browser stands in for Internet Explorer.
        if (!services.launcher->OpenInDefaultBrowser(*target))
            services.dialogs->ShowMessage(FromGbk(kIeOpenErrorMessage));
        return;
    }
    // An entry stored before such files were refused: the launcher would refuse it silently.
    if (services.browserFiles->IsScript(state.browser)) {
        services.dialogs->ShowMessage(FromGbk(ScriptNotOpenedMessage()));
        return;
    }
    // A failed start is not reported: the browser's file is checked when it is chosen.
    services.launcher->StartBrowser(state.browser, *target);
}

bool TwinMain::CloseWindow() {
    if (m_sessionEnded) throw SilentAbort{};
    // Saves the settings now; the program ends once the running handler has returned.
    close();
    return m_closeSaved;
}

void TwinMain::actLoginExecute() {
    // The window keeps painting but takes no input until a reply is in, so no second login,
    // click or close can run in between, and the boxes read now stay what the login sends.
    BusyHttpClient http(services.http, services.threads,
                        BusyWindow{[this] { CloseDuringLogin(); }, ImageClose});
    const LoginSession session{config, *this, *services.probes,
                               http,   state, {ToGbk(edUser->text()), ToGbk(edPass->text())}};
    LoginExecute(session);
}

void TwinMain::CloseDuringLogin() {
    // The close would wait for a reply that may never come: the program ends as at the session's
    // end, the settings saved now and nothing opened or shown after it; the fetch's worker ends
    // on its own.
    EndSession();
    QCoreApplication::exit(0);
}

void TwinMain::actHelpExecute() { OpenPage(HelpUrl(config)); }

}  // namespace qelv
