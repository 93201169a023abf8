#pragma once

#include <string>
#include <string_view>

#include "core/client_state.h"
#include "core/config.h"

namespace qelv {

// The URL with the main host replaced by the host of the chosen station. Station 0, and a station
// whose host is empty, leave it unchanged.
std::string StationUrl(std::string_view url, const ClientState& state, const Config& config);

// True for an absolute http or https URL with a host; the only URLs that are fetched or handed to
// a browser (a server could otherwise name a file, or a browser option such as "--...").
bool IsWebUrl(std::string_view url);

// The URL with each byte 0x00-0x20 and 0x7F written as "%XX" (upper-case hex) and every other
// byte as it stands: a service may name an address with a blank in it, which a strict HTTP
// library refuses as malformed and would so count as an unreachable service.
std::string EscapeUrlControls(std::string_view url);

// The URL as both fetches send it, so that the service gets the same request line from either:
// EscapeUrlControls; no user information ("user:password@"), so that no credential travels that
// the user did not type; in the path each backslash as "/" (as browsers and the system's own
// Internet functions read it) and each byte from 0x80 up as "%xx" (lower-case hex, as libcurl
// writes it there); in the query each backslash as "%5C", every other byte as it stands.
std::string RequestUrl(std::string_view url);

// True for a URL whose scheme is https, in any case.
bool IsHttpsUrl(std::string_view url);

// True when a fetch at `from` may follow a redirect to the absolute URL `to`: `to` is a web URL,
// and it does not leave https for http, where the next request would travel in clear text.
bool RedirectAllowed(std::string_view from, std::string_view to);

// Gives checkPassUrl "http://" + main host + "/login/rcheckpass.php" when it is empty.
void SetDefaultCheckPassUrl(ClientState& state, const Config& config);

// The help page "/service/help.php" on the main host.
std::string HelpUrl(const Config& config);

// The announcement page "/templates/user/login_ad2.html" on the main host.
std::string AnnouncementUrl(const Config& config);

}  // namespace qelv
