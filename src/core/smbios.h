#pragma once

#include <cstdint>
#include <span>

namespace qelv {

// The chassis type of the system enclosure from the firmware's SMBIOS table as Windows hands it
// over ('RSMB': an 8-byte header whose last four bytes give the table's length, then the table).
// Every type 3 structure counts and the last one wins; the lock bit is dropped. 2 when the table
// holds no enclosure or cannot be walked: a structure that runs past the end ends the walk.
int ChassisTypeFromSmbios(std::span<const std::uint8_t> rawSmbios);

}  // namespace qelv
