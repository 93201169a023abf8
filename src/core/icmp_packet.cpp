/*
 * Builds echo requests and decides whether a received packet answers one of them. The identifier
 * and sequence written by BuildEchoRequest are what ClassifyReply looks for, either in the reply
 * itself or in the request quoted by an error report. Both sides copy these fields in the
 * machine's own byte order, so they must change together. EchoCellValue then reduces a finished
 * echo to one number.
 */
#include "core/icmp_packet.h"

#include <cstring>

namespace qelv {

namespace {

constexpr std::uint8_t kEchoReplyType = 0;
constexpr std::uint8_t kUnreachableType = 3;
constexpr std::uint8_t kEchoRequestType = 8;
constexpr std::uint8_t kTimeExceededType = 11;
constexpr std::size_t kIcmpHeaderSize = 8;
constexpr std::uint8_t kIcmpProtocol = 1;

// Copied with memcpy because the address need not be aligned for a 16-bit read.
std::uint16_t ReadHost16(const std::uint8_t* p) {
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The IP header's length in bytes, or 0 when the bytes are no IPv4 header carrying ICMP.
std::size_t IpHeaderLength(std::span<const std::uint8_t> packet) {
    if (packet.size() < kIpHeaderSize) return 0;
    if ((packet[0] >> 4) != 4) return 0;
    // The low four bits count 4-byte words: 0x45 gives 5 * 4 = 20 bytes.
    std::size_t length = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (length < kIpHeaderSize || length > packet.size()) return 0;
    if (packet[9] != kIcmpProtocol) return 0;
    return length;
}

// Reads up to byte 7, so callers must first make sure that 8 bytes are there.
bool SameRequest(std::span<const std::uint8_t> icmp, std::uint16_t identifier,
                 std::uint16_t sequence) {
    return ReadHost16(icmp.data() + 4) == identifier && ReadHost16(icmp.data() + 6) == sequence;
}

}  // namespace

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (i < bytes.size()) sum += static_cast<std::uint32_t>(bytes[i] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    // The carries were folded back in first: FF FF 00 02 sums to 0x10001, folds to 0x0002 and
    // gives 0xFFFD.
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

EchoRequest BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence, std::uint32_t tick) {
    EchoRequest packet{};
    packet[0] = kEchoRequestType;
    packet[1] = 0;
    std::memcpy(packet.data() + 4, &identifier, sizeof identifier);
    std::memcpy(packet.data() + 6, &sequence, sizeof sequence);
    std::memcpy(packet.data() + 8, &tick, sizeof tick);
    // Bytes 12 to 19 stay zero.
    for (std::size_t i = 20; i < packet.size(); ++i) packet[i] = 'E';
    // Must come after all other fields are set and while bytes 2 and 3 are still zero, since the
    // sum covers them too.
    std::uint16_t checksum = InternetChecksum(packet);
    packet[2] = static_cast<std::uint8_t>(checksum >> 8);
    packet[3] = static_cast<std::uint8_t>(checksum & 0xFF);
    return packet;
}

ReplyMatch ClassifyReply(std::span<const std::uint8_t> packet, bool withIpHeader,
                         std::uint16_t identifier, std::uint16_t sequence, std::uint32_t target) {
    std::span<const std::uint8_t> icmp = packet;
    if (withIpHeader) {
        std::size_t headerLength = IpHeaderLength(packet);
        if (headerLength == 0) return {};
        icmp = packet.subspan(headerLength);
    }
    if (icmp.size() < kIcmpHeaderSize) return {};
    // Summing a message together with its own correct checksum gives 0; anything else means
    // damage.
    if (InternetChecksum(icmp) != 0) return {};
    // Without an IP header 20 is added, so our 52 bytes count as 72 on either kind of socket.
    const int bytes =
        static_cast<int>(withIpHeader ? packet.size() : packet.size() + kIpHeaderSize);

    const std::uint8_t type = icmp[0];
    if (type == kEchoReplyType) {
        if (icmp[1] != 0 || !SameRequest(icmp, identifier, sequence)) return {};
        return {ReplyKind::EchoReply, bytes};
    }
    if (type == kUnreachableType || type == kTimeExceededType) {
        // The report quotes the IP header and the first 8 bytes of the request it is about.
        std::span<const std::uint8_t> quoted = icmp.subspan(kIcmpHeaderSize);
        std::size_t quotedHeader = IpHeaderLength(quoted);
        if (quotedHeader == 0 || quoted.size() < quotedHeader + kIcmpHeaderSize) return {};
        std::uint32_t destination;
        // Bytes 16 to 19 of an IP header hold the destination. Both sides are in network order, so
        // they compare without conversion.
        std::memcpy(&destination, quoted.data() + 16, sizeof destination);
        std::span<const std::uint8_t> request = quoted.subspan(quotedHeader);
        if (destination != target || request[0] != kEchoRequestType ||
            !SameRequest(request, identifier, sequence)) {
            return {};
        }
        return {ReplyKind::ErrorReport, bytes};
    }
    return {};
}

// A short error report, such as 20 + 8 + 28 = 56 bytes, gives 0, and so does a complete reply
// timed at 0 ms.
int EchoCellValue(const EchoStatus& status) {
    if (status.bytesReceived != kCompleteReplyBytes || status.roundTripMs <= 0) return 0;
    return status.roundTripMs;
}

}  // namespace qelv
