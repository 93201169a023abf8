/*
 * Classifies arbitrary packets and traps on a negative byte count; the low bit of the first input
 * byte selects the IP header case.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/icmp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::span<const std::uint8_t> packet(data + 1, size - 1);
    bool withIpHeader = (data[0] & 1) != 0;
    qelv::ReplyMatch match = qelv::ClassifyReply(packet, withIpHeader, 0x1234, 0, 0x0100007f);
    if (match.bytesReceived < 0) __builtin_trap();
    return 0;
}
