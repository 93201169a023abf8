#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/identity.h"

namespace qelv {

// One processor identification leaf (sub-leaf 0); every field 0 where there is no such
// instruction.
CpuidRegisters QueryCpuid(std::uint32_t leaf);

// The host name as the system gives it (UTF-8); nothing on failure.
std::optional<std::string> HostName();

// A new random GUID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string RandomGuidText();

}  // namespace qelv
