/*
 * Wraps two system queries so that failure comes back as a plain value, nullopt or 255.
 */
#include "platform/windows/power.h"

#include <windows.h>

namespace qelv {

namespace {

// The first letter goes in the highest byte, giving 0x52534D42.
constexpr DWORD kRsmb = ('R' << 24) | ('S' << 16) | ('M' << 8) | 'B';

}  // namespace

std::optional<std::vector<std::uint8_t>> FirmwareSmbios() {
    const UINT size = ::GetSystemFirmwareTable(kRsmb, 0, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::vector<std::uint8_t> table(size);
    const UINT got = ::GetSystemFirmwareTable(kRsmb, 0, table.data(), size);
    // A table that grew since the size query returns a larger size and copies nothing.
    if (got == 0 || got > size) return std::nullopt;
    table.resize(got);
    return table;
}

int BatteryFlag() {
    SYSTEM_POWER_STATUS status{};
    // Nothing known about the battery: the class of an unknown status.
    if (!::GetSystemPowerStatus(&status)) return 255;
    return status.BatteryFlag;
}

}  // namespace qelv
