#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qelv::test {

// One TCP socket on this machine's loopback, for the tests' own requests outside the fetch under
// test: the system's calls, one file a system (linux/, windows/), picked by CMake.
class LoopbackSocket {
public:
    LoopbackSocket();
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket();

    // With a receive time-out of 20 s, so that a service that stays silent ends the wait.
    bool Connect(const std::string& address, int port);
    // Bytes sent or received; 0 or less when the peer is gone or the call failed.
    long Send(const char* data, std::size_t size);
    long Receive(char* buffer, std::size_t size);
    // Binds a free port of 127.0.0.1 and returns it; 0 when none could be had.
    int BindFreePort();

private:
    std::intptr_t m_socket;
};

// Sends `request` to `address`:`port` and reads until the peer closes or stays silent; nothing
// when no connection could be made or the request could not be sent.
std::optional<std::string> ExchangeOverTcp(const std::string& address, int port,
                                           const std::string& request);

// A loopback port on which nothing listens.
int ClosedPort();

}  // namespace qelv::test
