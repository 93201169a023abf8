/*
 * Carries out a server's command list against the login session. RunCommands updates the client
 * state, shows notices, opens pages or hands a login address to OpenLoginUrl, which joins it with
 * the typed credentials and that state. Order matters: the report and the login URLs use whatever
 * earlier commands of the same list have just stored. SilentAbort is the way out that skips the
 * remaining commands.
 */
#include "core/commands.h"

#include <optional>
#include <string>

#include "core/PublicFunc.h"
#include "core/errors.h"
#include "core/login_messages.h"
#include "core/login_session.h"
#include "core/page_fetch.h"
#include "core/protocol.h"

namespace qelv {

namespace {

enum class LoginKind { Plain, WithIds };

// Builds the signed browser-login URL for the value and opens it.
void OpenLoginUrl(const LoginSession& session, std::string_view v, LoginKind kind) {
    LoginWindow& window = session.window;
    const std::optional<std::string>& user = session.boxes.user;
    const std::optional<std::string>& pass = session.boxes.pass;
    // An empty optional in either box stops here before a page is opened. This returns rather than
    // throws, so the commands after it still run.
    if (!user || !pass) {
        window.ShowNotice(kUnsendableCredentialsMessage);
        return;
    }
    const ClientState& state = session.state;
    LoginInput in;
    in.user = Trim(*user);
    in.password = Trim(*pass);
    in.serverTime = state.serverTime;
    in.pcId = state.pcId;
    in.pcType = state.pcType;
    // Called for both kinds of login, with the flag telling them apart; the same kind picks the
    // URL builder below.
    in.ids = BrowserLoginIds(session.probes, kind == LoginKind::WithIds);
    if (kind == LoginKind::WithIds) {
        window.OpenPage(BuildLoginAUrl(session.config, v, in));
    } else {
        window.OpenPage(BuildLoginUrl(session.config, v, in));
    }
}

}  // namespace

void RunCommands(const LoginSession& session, std::string_view list) {
    LoginWindow& window = session.window;
    ClientState& state = session.state;
    // A name that matches no branch is passed over without a notice.
    for (const Command& item : ParseCommandList(list)) {
        const std::string& name = item.name;
        const std::string& v = item.value;
        if (name == "abort") {
            window.ShowNotice(v);
            throw SilentAbort{};
        } else if (name == "info") {
            window.ShowNotice(v);
        } else if (name == "update_pcid") {
            state.pcId = v;
        } else if (name == "update_pcguid") {
            state.pcGuid = v;
        } else if (name == "update_time") {
            state.pcTime = v;
        } else if (name == "update_remote_checkpass_url") {
            state.checkPassUrl = v;
        } else if (name == "open_url") {
            window.OpenPage(v);
        } else if (name == "update_remote_server_time") {
            state.serverTime = v;
        } else if (name == "report_pcid") {
            // Takes the id as it stands now, so an update_pcid counts only when it comes earlier.
            FetchPage(session, BuildReportUrl(v, state.pcId));
        } else if (name == "login_url") {
            OpenLoginUrl(session, v, LoginKind::Plain);
        } else if (name == "loginA_url") {
            OpenLoginUrl(session, v, LoginKind::WithIds);
        } else if (name == "close") {
            // A save that failed has been reported; nothing more of the list may run on.
            if (!window.CloseWindow()) throw SilentAbort{};
        }
    }
}

}  // namespace qelv
