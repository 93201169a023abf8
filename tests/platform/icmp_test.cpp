/*
 * Sends ICMP echoes to loopback through the client from CreateIcmpClient and checks the status
 * that Ping gives for a reply, a time-out and a failure. Tests that need kernel settings or
 * silence run their body through InFreshNetwork, which makes a private network, writes the
 * settings and only then calls the body. It hands back a reason when the body could not run, and
 * the test then skips or falls back to the system's own network. The foreign-packet tests add
 * hand-made replies from a second thread while the client waits.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"

namespace qelv {
namespace {

using Clock = std::chrono::steady_clock;

// The text may stay in the stream's buffer until close, so a value the kernel refuses shows up
// only then. That is why fail() is read after close(); it also covers a path that could not be
// opened.
bool WriteSetting(const std::string& path, const std::string& value) {
    std::ofstream file(path);
    file << value;
    file.close();
    return !file.fail();
}

bool LoopbackUp() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return up;
}

// Runs `body` on a thread of its own inside a network namespace of its own, with loopback up and
// the given system settings written inside it. Nothing leaves the machine and the system's own
// settings stay as they are; the namespace ends with the thread. Empty when it ran, else why not.
std::string InFreshNetwork(const std::vector<std::pair<std::string, std::string>>& settings,
                           const std::function<void()>& body) {
    std::string why;
    std::thread worker([&] {
        // On Linux unshare moves only the calling thread, so the rest of the test process stays in
        // its old network. It needs privileges, and an ordinary user usually ends here with a
        // reason to skip.
        if (::unshare(CLONE_NEWNET) != 0) {
            why = std::string("cannot make a network namespace: ") + std::strerror(errno);
            return;
        }
        if (!LoopbackUp()) {
            why = "cannot bring loopback up in the test's network namespace";
            return;
        }
        for (const auto& [path, value] : settings) {
            // These paths show the settings of the namespace of the thread that opens them, so the
            // writes must come after unshare and on this same thread.
            if (!WriteSetting("/proc/sys/net/ipv4/" + path, value)) {
                why = "cannot set net.ipv4." + path + " in the test's network namespace";
                return;
            }
        }
        // A failed ASSERT in the body leaves only the body: the test is marked failed, yet the
        // reason stays empty, so callers do not mistake it for a skip.
        body();
    });
    // The worker writes the reason through a reference, so it may be read only after the join.
    worker.join();
    return why;
}

// The low 16 bits of the process id: 70000 gives 4464. The foreign-packet rows hold only while the
// client puts this same identifier in its requests.
std::uint16_t OurIdentifier() { return static_cast<std::uint16_t>(::getpid() & 0xFFFF); }

// The floor of 1 ms matters because a time-out shows as 0 in the cell value; a quick loopback
// reply must not look like one.
void ExpectFourCompleteEchoes(IcmpClient& client) {
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("echo " + std::to_string(k));
        std::optional<EchoStatus> status = client.Ping();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->bytesReceived, 72);
        EXPECT_GE(status->roundTripMs, 1) << "a valid reply counts at least 1 ms";
        EXPECT_EQ(EchoCellValue(*status), status->roundTripMs);
    }
}

TEST(IcmpEcho, LoopbackOverRawSocket) {
    auto client = CreateIcmpClient("127.0.0.1", IcmpSocketChoice::RawOnly);
    if (client->SocketKind() != IcmpSocketKind::Raw) {
        GTEST_SKIP() << "raw ICMP sockets need root (or CAP_NET_RAW)";
    }
    ExpectFourCompleteEchoes(*client);
}

TEST(IcmpEcho, LoopbackByNameOverAnySocket) {
    auto client = CreateIcmpClient("localhost");
    if (client->SocketKind() == IcmpSocketKind::None) {
        GTEST_SKIP() << "this system allows neither ICMP datagram nor raw sockets";
    }
    ExpectFourCompleteEchoes(*client);
}

TEST(IcmpEcho, LoopbackOverDatagramSocket) {
    // Datagram sockets are open to the groups in ping_group_range; the test widens it inside a
    // namespace of its own only.
    std::string why = InFreshNetwork({{"ping_group_range", "0 2147483647"}}, [] {
        auto client = CreateIcmpClient("127.0.0.1", IcmpSocketChoice::DatagramOnly);
        ASSERT_EQ(client->SocketKind(), IcmpSocketKind::Datagram);
        ExpectFourCompleteEchoes(*client);
    });
    // A reason means the body never ran, so the echoes are tried here under the system's own group
    // range, and the test skips only if that refuses the socket too.
    if (!why.empty()) {
        auto client = CreateIcmpClient("127.0.0.1", IcmpSocketChoice::DatagramOnly);
        if (client->SocketKind() != IcmpSocketKind::Datagram) {
            GTEST_SKIP() << why << "; and net.ipv4.ping_group_range leaves out this user's group";
        }
        ExpectFourCompleteEchoes(*client);
    }
}

TEST(IcmpEcho, SilentHostTimesOutAfterOneSecond) {
    std::string why = InFreshNetwork({{"icmp_echo_ignore_all", "1"}}, [] {
        auto client = CreateIcmpClient("127.0.0.1");
        ASSERT_NE(client->SocketKind(), IcmpSocketKind::None);
        Clock::time_point start = Clock::now();
        std::optional<EchoStatus> status = client->Ping();
        auto waited = Clock::now() - start;
        ASSERT_TRUE(status.has_value()) << "a time-out is a reply status, not a failure";
        EXPECT_EQ(status->bytesReceived, 0);
        EXPECT_EQ(EchoCellValue(*status), 0);
        // The lower bound leaves 10 ms of slack under the 1000 ms wait.
        EXPECT_GE(waited, std::chrono::milliseconds(990));
        EXPECT_LT(waited, std::chrono::milliseconds(4000)) << "1000 ms per echo, not 5000";
    });
    if (!why.empty()) GTEST_SKIP() << why;
}

// Sends echo replies made by hand to 127.0.0.1, as another program's traffic or a forger would.
void SendReplies(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& idAndSequence) {
    int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (auto [id, sequence] : idAndSequence) {
        EchoRequest packet = BuildEchoRequest(id, sequence, 0);
        packet[0] = 0;  // echo reply
        // The checksum is computed with its own field at zero, and the changed type byte has made
        // the old sum wrong. The new one goes in high byte first: 0x1234 is stored as 0x12, 0x34.
        packet[2] = packet[3] = 0;
        std::uint16_t sum = InternetChecksum(packet);
        packet[2] = static_cast<std::uint8_t>(sum >> 8);
        packet[3] = static_cast<std::uint8_t>(sum & 0xFF);
        EXPECT_EQ(::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                           sizeof to),
                  static_cast<ssize_t>(packet.size()));
    }
    ::close(fd);
}

struct ForeignCase {
    std::string name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> replies;  // identifier, sequence
    int bytes;                                                     // what the first echo reports
};

void PrintTo(const ForeignCase& row, std::ostream* out) { *out << row.name; }

class ForeignPackets : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignPackets, OnlyTheReplyToOurRequestCounts) {
    const ForeignCase& row = GetParam();
    std::string why = InFreshNetwork({{"icmp_echo_ignore_all", "1"}}, [&] {
        auto client = CreateIcmpClient("127.0.0.1", IcmpSocketChoice::RawOnly);
        ASSERT_EQ(client->SocketKind(), IcmpSocketKind::Raw);
        // The sender inherits the namespace of the thread that starts it, so its packets stay in
        // the private network. It starts after the client's socket is open, and the kernel's own
        // replies are off, so only these can answer.
        std::thread other([&] { SendReplies(row.replies); });
        std::optional<EchoStatus> status = client->Ping();
        other.join();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->bytesReceived, row.bytes);
    });
    if (!why.empty()) GTEST_SKIP() << why;
}

// In the first row one reply has a wrong identifier and the other a wrong sequence, so the echo
// times out with 0 bytes. In the second the match, sequence 0, comes last: the client must pass
// over two strangers and keep waiting. The cast wraps identifier 65535 to 0.
INSTANTIATE_TEST_SUITE_P(Raw, ForeignPackets,
                         testing::ValuesIn(std::vector<ForeignCase>{
                             {"OthersOnlyTimeOut",
                              {{static_cast<std::uint16_t>(OurIdentifier() + 1), 0},
                               {OurIdentifier(), 1}},
                              0},
                             {"OursAmongOthersIsTaken",
                              {{static_cast<std::uint16_t>(OurIdentifier() + 1), 0},
                               {OurIdentifier(), 7},
                               {OurIdentifier(), 0}},
                              72},
                         }),
                         [](const auto& p) { return p.param.name; });

// A range whose low end is above its high end holds no group, not even root's. Ping then gives no
// value at all, unlike a time-out, which gives a status with 0 bytes.
TEST(IcmpEcho, NoSocketMakesEveryEchoFail) {
    std::string why = InFreshNetwork({{"ping_group_range", "1 0"}}, [] {
        auto client = CreateIcmpClient("127.0.0.1", IcmpSocketChoice::DatagramOnly);
        EXPECT_EQ(client->SocketKind(), IcmpSocketKind::None);
        for (int k = 0; k < 4; ++k) EXPECT_FALSE(client->Ping().has_value());
    });
    if (!why.empty()) GTEST_SKIP() << why;
}

TEST(IcmpEcho, UnresolvableOrEmptyHostFailsWithoutWaiting) {
    // Inside a namespace of its own no name server is reachable, so the look-up fails at once.
    std::string why = InFreshNetwork({}, [] {
        for (const char* host : {"", "no-such-station.invalid"}) {
            SCOPED_TRACE(host);
            auto client = CreateIcmpClient(host);
            for (int k = 0; k < 4; ++k) EXPECT_FALSE(client->Ping().has_value());
        }
    });
    if (!why.empty()) GTEST_SKIP() << why;
}

}  // namespace
}  // namespace qelv
