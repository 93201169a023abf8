#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qelv {

inline constexpr std::size_t kEchoRequestSize = 52;
inline constexpr std::size_t kIpHeaderSize = 20;
// A complete echo reply as a raw socket reads it: the IP header and our 52 bytes back.
inline constexpr int kCompleteReplyBytes = 72;
inline constexpr int kEchoTimeoutMs = 1000;

using EchoRequest = std::array<std::uint8_t, kEchoRequestSize>;

// What one echo returned: the bytes received counted with the IP header (0 on a time-out) and the
// round-trip time in whole milliseconds.
struct EchoStatus {
    int bytesReceived = 0;
    int roundTripMs = 0;
};

// The RFC 1071 Internet checksum, as it is written into the packet (in network byte order).
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

// Type 8, code 0, checksum, identifier, sequence and tick in this machine's byte order, 8 zero
// bytes and 32 bytes "E".
EchoRequest BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence, std::uint32_t tick);

enum class ReplyKind {
    Ignored,      // not an answer to our request: another's packet, our own request, garbage
    EchoReply,    // the echo reply to our request
    ErrorReport,  // an ICMP error report that quotes our request
};

struct ReplyMatch {
    ReplyKind kind = ReplyKind::Ignored;
    int bytesReceived = 0;  // counted with the IP header, as a raw socket reads it
};

// Sorts one packet read from an ICMP socket. Raw sockets hand over the IP header, datagram sockets
// don't. `target` is the probed IPv4 address in network byte order; the sender is checked by the
// caller, the quoted destination of an error report here.
ReplyMatch ClassifyReply(std::span<const std::uint8_t> packet, bool withIpHeader,
                         std::uint16_t identifier, std::uint16_t sequence, std::uint32_t target);

// A cell of the latency table: the round-trip time of a complete reply, else 0.
int EchoCellValue(const EchoStatus& status);

}  // namespace qelv
