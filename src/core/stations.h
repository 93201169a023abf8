#pragma once

#include <string>
#include <string_view>

#include "core/client_state.h"
#include "core/config.h"

namespace qelv {

// Entries 0 to 3 from the build's hosts; entry 4 stays empty.
void FillStations(ClientState& state, const Config& config);

// The host part of a host[:port] setting.
std::string HostWithoutPort(std::string_view host);

}  // namespace qelv
