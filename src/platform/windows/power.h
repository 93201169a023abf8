#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qelv {

// The firmware's SMBIOS table ('RSMB') through GetSystemFirmwareTable; nothing when there is none.
std::optional<std::vector<std::uint8_t>> FirmwareSmbios();

// The battery flag byte of GetSystemPowerStatus; 255 when the status cannot be had.
int BatteryFlag();

}  // namespace qelv
