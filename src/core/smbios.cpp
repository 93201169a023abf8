/*
 * Walks the firmware table one structure at a time, checking each read against the bytes at hand,
 * and keeps the chassis byte of the enclosures it passes.
 */
#include "core/smbios.h"

#include <cstddef>

namespace qelv {

namespace {

constexpr std::size_t kRawHeaderSize = 8;
constexpr std::size_t kStructureHeaderSize = 4;
constexpr std::uint8_t kEnclosure = 3;
constexpr std::uint8_t kEndOfTable = 127;
constexpr std::size_t kChassisTypeOffset = 5;
constexpr int kNoEnclosure = 2;

}  // namespace

int ChassisTypeFromSmbios(std::span<const std::uint8_t> rawSmbios) {
    if (rawSmbios.size() < kRawHeaderSize) return kNoEnclosure;
    const std::size_t declared =
        static_cast<std::size_t>(rawSmbios[4]) | static_cast<std::size_t>(rawSmbios[5]) << 8 |
        static_cast<std::size_t>(rawSmbios[6]) << 16 | static_cast<std::size_t>(rawSmbios[7]) << 24;
    std::span<const std::uint8_t> table = rawSmbios.subspan(kRawHeaderSize);
    // The smaller of the declared length and the bytes present bounds the walk.
    if (declared < table.size()) table = table.first(declared);

    int chassis = kNoEnclosure;
    std::size_t pos = 0;
    while (pos + kStructureHeaderSize <= table.size()) {
        const std::uint8_t type = table[pos];
        const std::size_t length = table[pos + 1];
        // A length under 4 would not even cover the structure's own header.
        if (length < kStructureHeaderSize || pos + length > table.size()) break;
        // The length test keeps the read inside this structure; 0x83 gives 3.
        if (type == kEnclosure && length > kChassisTypeOffset)
            chassis = table[pos + kChassisTypeOffset] & 0x7F;
        if (type == kEndOfTable) break;
        // The formatted part is followed by its strings, the whole set ended by two zero bytes.
        std::size_t next = pos + length;
        while (next + 1 < table.size() && (table[next] != 0 || table[next + 1] != 0)) ++next;
        // Without the two zero bytes there is no next structure to find; a chassis already read
        // stands.
        if (next + 1 >= table.size()) break;
        // A 4-byte structure at 0 without strings has its zeros at 4 and 5, so the next starts at
        // 6.
        pos = next + 2;
    }
    return chassis;
}

}  // namespace qelv
