/*
 * Pings loopback, a name that does not resolve and a raw-only client; an empty optional from Ping
 * means no echo, so a status is read only after has_value holds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/icmp_packet.h"
#include "platform/backends.h"

namespace qelv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(WindowsIcmp, LoopbackEchoIsComplete) {
    auto client = CreateIcmpClient("127.0.0.1");
    ASSERT_EQ(client->SocketKind(), IcmpSocketKind::Datagram);
    // The second round reuses the client, so one ping must leave it ready for the next.
    for (int i = 0; i < 2; ++i) {
        const std::optional<EchoStatus> status = client->Ping();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->bytesReceived, kCompleteReplyBytes);
        // Loopback often answers in under a millisecond, yet a time of 0 fails here.
        EXPECT_GE(status->roundTripMs, 1);
        EXPECT_GT(EchoCellValue(*status), 0);
    }
}

TEST(WindowsIcmp, HostThatCannotBeResolvedSendsNothing) {
    auto client = CreateIcmpClient("no-such-host.invalid");
    EXPECT_FALSE(client->Ping().has_value());
    EXPECT_FALSE(CreateIcmpClient("")->Ping().has_value());
}

TEST(WindowsIcmp, NoRawSocketsHere) {
    auto client = CreateIcmpClient("127.0.0.1", IcmpSocketChoice::RawOnly);
    EXPECT_EQ(client->SocketKind(), IcmpSocketKind::None);
    EXPECT_FALSE(client->Ping().has_value());
}

}  // namespace
}  // namespace qelv
