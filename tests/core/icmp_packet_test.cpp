/*
 * Builds ICMP packets byte by byte and checks how echo requests are laid out and summed, how
 * received packets are classified, and which results give a table cell. The helpers start from
 * BuildEchoRequest, alter it into an answer or an error report, and wrap it in an IP header where
 * a raw socket would deliver one. The received size links the last two steps: only 72 bytes with a
 * time above zero gives a non-zero cell.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/icmp_packet.h"

namespace qelv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kId = 0x1234;
constexpr std::uint16_t kSeq = 2;
// 127.0.0.1 and 10.0.0.9 as they lie in memory (network byte order).
const std::uint32_t kTarget = [] {
    // Copying the bytes keeps them in address order whatever the machine's byte order, so the
    // value can be compared with an address copied from a header.
    const std::uint8_t b[4] = {127, 0, 0, 1};
    std::uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}();

void PutChecksum(Bytes& icmp) {
    // The checksum field counts as zero while summing; an old value left in it would spoil the
    // result. The sum is then stored high byte first.
    icmp[2] = icmp[3] = 0;
    std::uint16_t sum = InternetChecksum(icmp);
    icmp[2] = static_cast<std::uint8_t>(sum >> 8);
    icmp[3] = static_cast<std::uint8_t>(sum & 0xFF);
}

// 0x45 means version 4 and a header of five 32-bit words, and protocol 1 is ICMP. The total length
// includes the header: a 52-byte payload gives 72, stored as 0x00 0x48. The header's own checksum
// stays zero.
Bytes IpHeader(std::size_t payload, const std::uint8_t source[4], const std::uint8_t dest[4]) {
    Bytes header(20, 0);
    header[0] = 0x45;
    header[2] = static_cast<std::uint8_t>((20 + payload) >> 8);
    header[3] = static_cast<std::uint8_t>((20 + payload) & 0xFF);
    header[8] = 64;
    header[9] = 1;
    std::memcpy(&header[12], source, 4);
    std::memcpy(&header[16], dest, 4);
    return header;
}

const std::uint8_t kLoopback[4] = {127, 0, 0, 1};
const std::uint8_t kRouter[4] = {10, 0, 0, 9};
const std::uint8_t kOther[4] = {192, 0, 2, 1};

// Our request turned into a reply of the given type, as the peer sends it back.
Bytes EchoAnswer(std::uint8_t type, std::uint16_t id, std::uint16_t seq) {
    EchoRequest request = BuildEchoRequest(id, seq, 0x01020304);
    Bytes icmp(request.begin(), request.end());
    icmp[0] = type;
    PutChecksum(icmp);
    return icmp;
}

Bytes WithIp(const Bytes& icmp) {
    Bytes packet = IpHeader(icmp.size(), kLoopback, kLoopback);
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}

// An error report quotes the IP header of the packet that failed and its first 8 bytes, which hold
// the identifier and the sequence. It comes from a router, not the target, so only the quoted part
// can tie it to our request. The size is 20 + 8 + 20 + 8 = 56 bytes.
Bytes ErrorReport(std::uint8_t type, const std::uint8_t quotedDest[4], std::uint16_t id) {
    EchoRequest request = BuildEchoRequest(id, kSeq, 7);
    Bytes icmp = {type, 1, 0, 0, 0, 0, 0, 0};
    Bytes quoted = IpHeader(request.size(), kLoopback, quotedDest);
    icmp.insert(icmp.end(), quoted.begin(), quoted.end());
    icmp.insert(icmp.end(), request.begin(), request.begin() + 8);
    PutChecksum(icmp);
    Bytes packet = IpHeader(icmp.size(), kRouter, kLoopback);
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}

TEST(EchoRequest, LayoutAndChecksumWrittenOutByHand) {
    EchoRequest packet = BuildEchoRequest(0x1234, 0x0002, 0xA1B2C3D4);
    // The identifier, the sequence and the time lie low byte first, so 0x1234 becomes 34 12. The
    // checksum alone is written high byte first.
    Bytes expected = {0x08, 0x00, 0x00, 0x00, 0x34, 0x12, 0x02, 0x00, 0xD4, 0xC3,
                      0xB2, 0xA1, 0,    0,    0,    0,    0,    0,    0,    0};
    expected.insert(expected.end(), 32, 0x45);
    // One's complement sum of the 16-bit words, worked out by hand:
    // 0800 + 3412 + 0200 + D4C3 + B2A1 + 16 * 4545 = 0x619C6 -> 0x19CC -> checksum 0xE633.
    expected[2] = 0xE6;
    expected[3] = 0x33;
    ASSERT_EQ(packet.size(), 52u);
    EXPECT_EQ(Bytes(packet.begin(), packet.end()), expected);
    EXPECT_EQ(InternetChecksum(packet), 0) << "a packet with its checksum sums to zero";
}

TEST(EchoRequest, ChecksumOfOddLengthAndCarry) {
    // RFC 1071's example words 0001 f203 f4f5 f6f7 sum to ddf2 -> checksum 220d.
    const std::uint8_t rfc[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(InternetChecksum(rfc), 0x220D);
    // An odd last byte counts as the high byte of a word.
    const std::uint8_t odd[] = {0xFF, 0xFF, 0x01};
    // FFFF + 0100 gives 100FF; the carry is added back to make 0100, and its complement is FEFF.
    EXPECT_EQ(InternetChecksum(odd), static_cast<std::uint16_t>(~0x0100 & 0xFFFF));
}

// The defaults describe a raw packet that must be ignored, so rejected rows give only a name and a
// packet.
struct ReplyCase {
    std::string name;
    Bytes packet;
    bool withIpHeader = true;
    ReplyKind kind = ReplyKind::Ignored;
    int bytes = 0;
};

void PrintTo(const ReplyCase& row, std::ostream* out) { *out << row.name; }

// Each rejected packet should be wrong in one respect only, or a different check could reject it
// and hide the one meant. That is why the wrong code and the longer packet get a fresh checksum.
std::vector<ReplyCase> ReplyCases() {
    Bytes complete = EchoAnswer(0, kId, kSeq);
    Bytes longer = complete;
    longer.push_back('E');
    PutChecksum(longer);
    Bytes badSum = complete;
    // Flipped after the checksum was set and not summed again, so the checksum is all that is
    // wrong.
    badSum[30] ^= 1;
    Bytes badCode = complete;
    badCode[1] = 1;
    PutChecksum(badCode);
    // Four option bytes make the header six words, 24 bytes, hence 0x46. The ICMP part then starts
    // at 24, and a fixed offset of 20 would read the options instead.
    Bytes withOptions = IpHeader(complete.size() + 4, kLoopback, kLoopback);
    withOptions[0] = 0x46;
    withOptions.insert(withOptions.end(), {1, 1, 1, 1});
    withOptions.insert(withOptions.end(), complete.begin(), complete.end());
    Bytes udp = WithIp(complete);
    udp[9] = 17;
    // The size counts an IP header even when none was delivered: a datagram of 52 bytes reports
    // 72, the same as the raw packet. On loopback the sender also sees its own request, type 8,
    // which must not pass for an answer.
    return {
        {.name = "RawComplete",
         .packet = WithIp(complete),
         .kind = ReplyKind::EchoReply,
         .bytes = 72},
        {.name = "DatagramComplete",
         .packet = complete,
         .withIpHeader = false,
         .kind = ReplyKind::EchoReply,
         .bytes = 72},
        {.name = "RawLonger", .packet = WithIp(longer), .kind = ReplyKind::EchoReply, .bytes = 73},
        {.name = "DatagramLonger",
         .packet = longer,
         .withIpHeader = false,
         .kind = ReplyKind::EchoReply,
         .bytes = 73},
        {.name = "RawWithIpOptions",
         .packet = withOptions,
         .kind = ReplyKind::EchoReply,
         .bytes = 76},
        {.name = "OwnRequestSeenOnLoopback", .packet = WithIp(EchoAnswer(8, kId, kSeq))},
        {.name = "WrongType", .packet = WithIp(EchoAnswer(13, kId, kSeq))},
        {.name = "WrongCode", .packet = WithIp(badCode)},
        {.name = "WrongIdentifier", .packet = WithIp(EchoAnswer(0, kId + 1, kSeq))},
        {.name = "WrongSequence", .packet = WithIp(EchoAnswer(0, kId, kSeq + 1))},
        {.name = "DatagramWrongSequence",
         .packet = EchoAnswer(0, kId, kSeq - 1),
         .withIpHeader = false},
        {.name = "BadChecksum", .packet = WithIp(badSum)},
        {.name = "NotIcmp", .packet = udp},
        {.name = "ShortIpHeader", .packet = Bytes(complete.begin(), complete.begin() + 12)},
        {.name = "ShortIcmpHeader", .packet = WithIp(Bytes{0, 0, 0xFF, 0xFF, 0x34})},
        {.name = "Empty", .packet = Bytes{}, .withIpHeader = false},
        {.name = "Unreachable",
         .packet = ErrorReport(3, kLoopback, kId),
         .kind = ReplyKind::ErrorReport,
         .bytes = 56},
        {.name = "TimeExceeded",
         .packet = ErrorReport(11, kLoopback, kId),
         .kind = ReplyKind::ErrorReport,
         .bytes = 56},
        {.name = "UnreachableForAnotherHost", .packet = ErrorReport(3, kOther, kId)},
        {.name = "UnreachableForAnotherId", .packet = ErrorReport(3, kLoopback, kId + 1)},
    };
}

class ReplyAcceptance : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyAcceptance, Classifies) {
    const ReplyCase& row = GetParam();
    ReplyMatch match = ClassifyReply(row.packet, row.withIpHeader, kId, kSeq, kTarget);
    EXPECT_EQ(match.kind, row.kind);
    // The size is left open for ignored packets; only the kind counts there.
    if (row.kind != ReplyKind::Ignored) {
        EXPECT_EQ(match.bytesReceived, row.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Packets, ReplyAcceptance, testing::ValuesIn(ReplyCases()),
                         [](const auto& p) { return p.param.name; });

// The status holds the received size and then the time in milliseconds; the default cell of 0
// stands for no usable answer.
struct CellCase {
    std::string name;
    EchoStatus status;
    int cell = 0;
};

void PrintTo(const CellCase& row, std::ostream* out) { *out << row.name; }

class EchoCell : public testing::TestWithParam<CellCase> {};

TEST_P(EchoCell, KeepsOnlyCompleteRepliesAboveZero) {
    EXPECT_EQ(EchoCellValue(GetParam().status), GetParam().cell);
}

// {72, 31} keeps 31, but {73, 12} gives 0 although ClassifyReply accepts a 73-byte answer as an
// echo reply. A complete reply in 0 ms also gives 0, so the cell cannot tell it from a timeout.
INSTANTIATE_TEST_SUITE_P(Statuses, EchoCell,
                         testing::ValuesIn(std::vector<CellCase>{
                             {.name = "Complete", .status = {72, 31}, .cell = 31},
                             {.name = "CompleteOneMs", .status = {72, 1}, .cell = 1},
                             {.name = "ZeroMs", .status = {72, 0}},
                             {.name = "TimeOut", .status = {0, 0}},
                             {.name = "UnreachableReport", .status = {56, 12}},
                             {.name = "LongerReply", .status = {73, 12}},
                             {.name = "ShorterReply", .status = {71, 12}},
                         }),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace qelv
