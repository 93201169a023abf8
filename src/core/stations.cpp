/*
 * Fills the station table from the configured hosts and cuts ports off host texts.
 */
#include "core/stations.h"

namespace qelv {

void FillStations(ClientState& state, const Config& config) {
    // Names are GBK: 主站, 电信, 网通, 铁通.
    state.stations[0] = {"\xD6\xF7\xD5\xBE", config.mainHost};
    state.stations[1] = {"\xB5\xE7\xD0\xC5", config.telecomHost};
    state.stations[2] = {"\xCD\xF8\xCD\xA8", config.netcomHost};
    state.stations[3] = {"\xCC\xFA\xCD\xA8", config.tietongHost};
}

std::string HostWithoutPort(std::string_view host) {
    // Without a colon, find gives npos and substr takes the whole text.
    return std::string(host.substr(0, host.find(':')));
}

}  // namespace qelv
