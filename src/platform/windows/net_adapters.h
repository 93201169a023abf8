#pragma once

#include <string>

namespace qelv {

// The MAC text of the adapter that identifies the machine: NetBIOS adapter status, then the
// adapter list; "00-1A-2B-3C-4D-5E" or "mac not found".
std::string NetAdapterText();

// The two steps, each on its own.
std::string MacByNetbios();
std::string MacByAdapterList();

}  // namespace qelv
