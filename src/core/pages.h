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

// "http://" + main host + "/service/help.php".
std::string HelpUrl(const Config& config);

// "http://" + main host + "/templates/user/login_ad2.html".
std::string AnnouncementUrl(const Config& config);

}  // namespace qelv
