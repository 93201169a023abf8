#pragma once

#include <string>

namespace qelv {

// The MAC text of the adapter that identifies the machine, chosen from the sysfs folder
// class/net: "00-1A-2B-3C-4D-5E", or the system's address with "-" for ":", or "mac not found".
std::string NetAdapterText(const std::string& classNet);

}  // namespace qelv
