#pragma once

#include <cstdint>
#include <string>

#include "core/identity.h"

namespace qelv {

// One processor identification leaf (sub-leaf 0).
CpuidRegisters QueryCpuid(std::uint32_t leaf);

// A new GUID from CoCreateGuid in registry form; throws std::system_error when none can be made.
std::string RandomGuidText();

}  // namespace qelv
