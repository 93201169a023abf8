/*
 * Sends IPv4 echo requests to one host and times the answers. The constructor opens the socket,
 * and its kind later decides which identifier a reply must carry and whether an IP header precedes
 * it. Each Ping resolves the host if that was not yet tried, sends one request, then polls until a
 * matching answer, a socket error or the deadline. No result means that the request could not be
 * sent or matched to a reply; a default status means that no answer came in time.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/backends.h"
#include "platform/linux/unique_fd.h"

namespace qelv {

namespace {

using Clock = std::chrono::steady_clock;

// The millisecond tick that travels in the request; the round trip itself is measured locally.
std::uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the tick wraps to 0 after about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

// Rounded up, so that a valid reply faster than 1 ms still counts.
int WholeMillisecondsUp(Clock::duration elapsed) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    // 1001 us gives 2 ms and 1000 us gives 1; an elapsed time of 0 is raised to 1 below.
    auto ms = (us + 999) / 1000;
    return ms < 1 ? 1 : static_cast<int>(ms);
}

UniqueFd OpenSocket(int type) {
    return UniqueFd(::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP));
}

class LinuxIcmpClient final : public IcmpClient {
public:
    LinuxIcmpClient(std::string host, IcmpSocketChoice choice, int timeoutMs)
        : m_host(std::move(host)), m_timeoutMs(timeoutMs) {
        // The raw socket, which needs privileges, is tried only when no datagram socket was
        // opened. If neither opens, the kind stays None and every Ping returns nothing.
        if (choice != IcmpSocketChoice::RawOnly) {
            m_fd = OpenSocket(SOCK_DGRAM);
            if (m_fd.ok()) m_kind = IcmpSocketKind::Datagram;
        }
        if (!m_fd.ok() && choice != IcmpSocketChoice::DatagramOnly) {
            m_fd = OpenSocket(SOCK_RAW);
            if (m_fd.ok()) m_kind = IcmpSocketKind::Raw;
        }
    }

    IcmpSocketKind SocketKind() const override { return m_kind; }

    std::optional<EchoStatus> Ping() override {
        // Advanced even when nothing gets sent, so successive calls differ; after 65535 it wraps
        // to 0.
        const std::uint16_t sequence = m_sequence++;
        if (!m_fd.ok() || !Resolve()) return std::nullopt;

        std::uint16_t identifier = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
        const EchoRequest request = BuildEchoRequest(identifier, sequence, TickCount());
        const Clock::time_point sent = Clock::now();
        ssize_t written;
        do {
            written = ::sendto(m_fd.get(), request.data(), request.size(), 0,
                               reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target);
        } while (written < 0 && errno == EINTR);
        if (written != static_cast<ssize_t>(request.size())) return std::nullopt;

        if (m_kind == IcmpSocketKind::Datagram) {
            // The system puts the socket's own identifier into the request and matches replies
            // by it; the reply carries that one back, in the bytes of the socket's port.
            sockaddr_in local{};
            socklen_t length = sizeof local;
            if (::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
                return std::nullopt;
            }
            // Copied as raw bytes, without a byte order conversion, to keep the order they have in
            // the packet.
            std::memcpy(&identifier, &local.sin_port, sizeof identifier);
        }
        return AwaitReply(identifier, sequence, sent);
    }

private:
    bool Resolve() {
        if (m_resolved) return m_target.sin_family == AF_INET;
        // Set before the lookup, so a failure is remembered too: m_target then stays zeroed, and
        // later calls return false without asking again.
        m_resolved = true;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (m_host.empty() || ::getaddrinfo(m_host.c_str(), nullptr, &hints, &found) != 0 ||
            found == nullptr) {
            return false;
        }
        std::memcpy(&m_target, found->ai_addr, sizeof m_target);
        ::freeaddrinfo(found);
        return m_target.sin_family == AF_INET;
    }

    EchoStatus AwaitReply(std::uint16_t identifier, std::uint16_t sequence,
                          Clock::time_point sent) {
        // Fixed once from the send time, so ignored packets and interrupted waits cannot extend
        // the timeout.
        const Clock::time_point deadline = sent + std::chrono::milliseconds(m_timeoutMs);
        const bool withIpHeader = m_kind == IcmpSocketKind::Raw;
        std::array<std::uint8_t, 1500> buffer{};
        for (;;) {
            // Rounded up: with 0.4 ms left it polls for 1 ms, where truncation would give 0 and
            // end the wait early.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {};
            pollfd waiting{m_fd.get(), POLLIN, 0};
            int ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return {};

            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            // Does not block even if the packet poll announced is gone; the loop then polls again
            // for the time left.
            ssize_t got = ::recvfrom(m_fd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
            const Clock::time_point received = Clock::now();
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                // A datagram socket reports an ICMP error for our request this way.
                return {0, WholeMillisecondsUp(received - sent)};
            }
            ReplyMatch match =
                ClassifyReply(std::span(buffer.data(), static_cast<std::size_t>(got)), withIpHeader,
                              identifier, sequence, m_target.sin_addr.s_addr);
            if (match.kind == ReplyKind::Ignored) continue;
            // Only an echo reply must come from the target itself; another matching kind may have
            // a different sender, such as a router on the way.
            if (match.kind == ReplyKind::EchoReply &&
                from.sin_addr.s_addr != m_target.sin_addr.s_addr) {
                continue;
            }
            return {match.bytesReceived, WholeMillisecondsUp(received - sent)};
        }
    }

    std::string m_host;
    int m_timeoutMs;
    UniqueFd m_fd;
    IcmpSocketKind m_kind = IcmpSocketKind::None;
    std::uint16_t m_sequence = 0;
    bool m_resolved = false;
    sockaddr_in m_target{};
};

}  // namespace

std::unique_ptr<IcmpClient> CreateIcmpClient(const std::string& host, IcmpSocketChoice choice,
                                             int timeoutMs) {
    return std::make_unique<LinuxIcmpClient>(host, choice, timeoutMs);
}

}  // namespace qelv
