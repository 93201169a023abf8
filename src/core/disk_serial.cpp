/*
 * Finds the serial number in two kinds of raw driver output and leaves its clean-up to the
 * identity functions. Lengths and offsets are checked before they are used, and a buffer that
 * fails gives an empty string.
 */
#include "core/disk_serial.h"

#include <algorithm>
#include <string_view>

#include "core/identity.h"

namespace qelv {

namespace {

constexpr std::size_t kSmartHeaderSize = 16;
constexpr std::size_t kIdentifySize = 512;
constexpr std::size_t kSerialOffsetField = 24;
// Version, size, four one-byte fields and the four text offsets.
constexpr std::size_t kDescriptorFixedSize = 28;

// The caller guarantees four bytes from `at`. Each byte is widened before its shift, so a high top
// byte cannot overflow a signed int.
std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

std::string SerialFromSmartOutput(std::span<const std::uint8_t> output) {
    if (output.size() < kSmartHeaderSize + kIdentifySize) return {};
    return SerialFromIdentify(output.subspan(kSmartHeaderSize, kIdentifySize));
}

std::string SerialFromStorageDescriptor(std::span<const std::uint8_t> descriptor) {
    if (descriptor.size() < kDescriptorFixedSize) return {};
    // The descriptor's own size field bounds it when the buffer is larger.
    const std::size_t size = std::min<std::size_t>(ReadLe32(descriptor, 4), descriptor.size());
    const std::size_t offset = ReadLe32(descriptor, kSerialOffsetField);
    // An offset below 28 would point into the fixed fields; this also covers 0, which means no
    // serial.
    if (offset < kDescriptorFixedSize || offset >= size) return {};
    const auto* text = reinterpret_cast<const char*>(descriptor.data() + offset);
    return SerialFromText(std::string_view(text, size - offset));
}

}  // namespace qelv
