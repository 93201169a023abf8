#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h:
#include <iphlpapi.h>
// After iphlpapi.h:
#include <icmpapi.h>

#include <array>
#include <chrono>
#include <cstring>

#include "platform/backends.h"
#include "platform/windows/handles.h"

namespace qelv {

namespace {

using Clock = std::chrono::steady_clock;

// An ICMP error report as a raw socket reads it: IP header, ICMP header, the quoted IP header and
// the first 8 bytes of our request.
constexpr int kErrorReportBytes = 56;
constexpr int kIcmpHeaderSize = 8;
constexpr std::size_t kEchoDataSize = kEchoRequestSize - kIcmpHeaderSize;

struct IcmpHandleTraits {
    using Type = HANDLE;
    static Type None() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::IcmpCloseHandle(h); }
};
using IcmpHandle = win::UniqueHandle<IcmpHandleTraits>;

// Rounded up, so that a valid reply faster than 1 ms still counts.
int WholeMillisecondsUp(Clock::duration elapsed) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    const auto ms = (us + 999) / 1000;
    return ms < 1 ? 1 : static_cast<int>(ms);
}

// Winsock, for resolving the host, for the life of one client.
class Winsock {
public:
    Winsock() {
        WSADATA data{};
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock() {
        if (m_started) ::WSACleanup();
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    bool started() const { return m_started; }

private:
    bool m_started = false;
};

// The system's ICMP service builds the header (its own identifier and sequence number) and
// matches the reply; the data bytes are those of the request the client has always sent.
class WindowsIcmpClient final : public IcmpClient {
public:
    WindowsIcmpClient(std::string host, IcmpSocketChoice choice, int timeoutMs)
        : m_host(std::move(host)), m_timeoutMs(timeoutMs) {
        // No raw socket is used here; the service stands where a datagram socket does on Linux.
        if (choice != IcmpSocketChoice::RawOnly) m_icmp.reset(::IcmpCreateFile());
    }

    IcmpSocketKind SocketKind() const override {
        return m_icmp ? IcmpSocketKind::Datagram : IcmpSocketKind::None;
    }

    std::optional<EchoStatus> Ping() override {
        const std::uint16_t sequence = m_sequence++;
        if (!m_icmp || !Resolve()) return std::nullopt;

        const auto identifier = static_cast<std::uint16_t>(::GetCurrentProcessId() & 0xFFFF);
        const EchoRequest request =
            BuildEchoRequest(identifier, sequence, static_cast<std::uint32_t>(::GetTickCount()));
        const std::uint8_t* data = request.data() + kIcmpHeaderSize;
        // Room for the reply record, our data back, an ICMP error and the status block.
        std::array<std::uint8_t, sizeof(ICMP_ECHO_REPLY) + kEchoDataSize + 8 + 64> reply{};
        const Clock::time_point sent = Clock::now();
        const DWORD count = ::IcmpSendEcho2(
            m_icmp.get(), nullptr, nullptr, nullptr, m_target, const_cast<std::uint8_t*>(data),
            static_cast<WORD>(kEchoDataSize), nullptr, reply.data(),
            static_cast<DWORD>(reply.size()), static_cast<DWORD>(m_timeoutMs));
        const int elapsed = WholeMillisecondsUp(Clock::now() - sent);
        if (count == 0) {
            const DWORD error = ::GetLastError();
            if (error == IP_REQ_TIMED_OUT) return EchoStatus{};
            // Unreachable, time exceeded and the like: an ICMP error report came back.
            if (error > IP_STATUS_BASE && error <= IP_STATUS_BASE + 50)
                return EchoStatus{kErrorReportBytes, elapsed};
            return std::nullopt;
        }
        ICMP_ECHO_REPLY echo{};
        std::memcpy(&echo, reply.data(), sizeof echo);
        if (echo.Status == IP_REQ_TIMED_OUT) return EchoStatus{};
        if (echo.Status != IP_SUCCESS || echo.Address != m_target)
            return EchoStatus{kErrorReportBytes, elapsed};
        // As a raw socket would count it: IP header, ICMP header and the data that came back.
        return EchoStatus{static_cast<int>(kIpHeaderSize) + kIcmpHeaderSize + echo.DataSize,
                          elapsed};
    }

private:
    bool Resolve() {
        if (m_resolved) return m_target != 0;
        m_resolved = true;
        if (m_host.empty() || !m_winsock.started()) return false;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (::getaddrinfo(m_host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
            return false;
        sockaddr_in address{};
        std::memcpy(&address, found->ai_addr, sizeof address);
        ::freeaddrinfo(found);
        m_target = address.sin_addr.s_addr;
        return m_target != 0;
    }

    Winsock m_winsock;
    std::string m_host;
    int m_timeoutMs;
    IcmpHandle m_icmp;
    std::uint16_t m_sequence = 0;
    bool m_resolved = false;
    IPAddr m_target = 0;
};

}  // namespace

std::unique_ptr<IcmpClient> CreateIcmpClient(const std::string& host, IcmpSocketChoice choice,
                                             int timeoutMs) {
    return std::make_unique<WindowsIcmpClient>(host, choice, timeoutMs);
}

}  // namespace qelv
