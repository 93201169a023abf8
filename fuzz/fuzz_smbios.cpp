/*
 * Traps when the chassis type read from arbitrary SMBIOS bytes is outside 0 to 0x7F.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/smbios.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int chassis = qelv::ChassisTypeFromSmbios(std::span(data, size));
    if (chassis < 0 || chassis > 0x7F) __builtin_trap();
    return 0;
}
