#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/client_state.h"
#include "core/config.h"
#include "core/login_window.h"
#include "core/ports/http_client.h"
#include "core/ports/identity_probes.h"
#include "core/protocol.h"

namespace qelv {

// The texts of edUser and edPass as the window read them when Login was pressed, untrimmed;
// nothing for a box that holds a character GBK cannot hold. The boxes take no input while a
// login runs, so these stand for every later read of the boxes too.
struct BoxTexts {
    std::optional<std::string> user;
    std::optional<std::string> pass;
};

// Everything one login works with: handed in by the window, never asked back from it. The
// server's commands change `state` in place, so a page opened or a close met later in the same
// list sees the change.
struct LoginSession {
    const Config& config;
    LoginWindow& window;
    IdentityProbes& probes;
    HttpClient& http;
    ClientState& state;
    BoxTexts boxes;
};

// The Login button's handler: checks the boxes, gathers the identifiers, sends the check-pass
// request and acts on the reply. The server's "abort" leaves it by throwing SilentAbort.
void LoginExecute(const LoginSession& session);

// The reply cut from the check-pass page, or "验证地址参数读取失败！" when there is no address.
// u and p are trimmed already.
std::string CheckPass(const LoginSession& session, std::string_view u, std::string_view p,
                      std::string_view pcId, const MachineIds& ids);

// GET with the browser fall-back: the page text; "Error (Open Connection) : N" when no session
// could be had; the empty text after the fall-back (login page opened, window closed) or after
// refusing a URL that is not http(s). Throws SilentAbort when the fall-back's close could not save
// the settings (the failure has been shown).
std::string FetchPage(const LoginSession& session, std::string_view url);

// The identifiers of the check-pass request, asked in its order: name, processor, disk, network.
MachineIds CheckPassIds(IdentityProbes& probes);

// The identifiers of a browser login, asked in its order: name, then (withHardware) disk,
// processor, network.
MachineIds BrowserLoginIds(IdentityProbes& probes, bool withHardware);

// The URL that OpenPage hands to the browser: the chosen station's host put in, then checked.
// A URL that is not http(s) is refused with a notice and gives nothing.
std::optional<std::string> PageTarget(const Config& config, const ClientState& state,
                                      LoginWindow& window, std::string_view url);

// The notice for a refused URL.
std::string RefusedUrlNotice(std::string_view url);

}  // namespace qelv
