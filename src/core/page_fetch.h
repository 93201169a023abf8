// The page fetch of a login and the pages it opens: what the login, its commands and the window
// share, so that the calls between them run one way (login -> commands -> here).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/login_session.h"
#include "core/protocol.h"

namespace qelv {

// Trimmed credentials, or nothing (after a notice) when a box holds a character GBK cannot hold.
std::optional<std::string> ReadBox(LoginWindow& window, const std::optional<std::string>& text);

// GET with the browser fall-back: the page text; "Error (Open Connection) : N" when no session
// could be had; the empty text after the fall-back (login page opened, window closed) or after
// refusing a URL that is not http(s). Throws SilentAbort when the fall-back's close could not save
// the settings (the failure has been shown).
std::string FetchPage(const LoginSession& session, std::string_view url);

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
