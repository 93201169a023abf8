/*
 * Wraps one IPv4 TCP socket of Winsock, opened by the constructor and closed by the destructor. A
 * client calls Connect() and then Send() and Receive(); BindFreePort() instead ties the socket to
 * a port that the system picks. A socket that could not be opened shows up as a failure of those
 * first calls.
 */
#include "support/loopback_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace qelv::test {
namespace {

sockaddr_in Address(const std::string& address, int port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    // Network byte order: port 80 goes out as the bytes 00 50.
    out.sin_port = htons(static_cast<u_short>(port));
    ::inet_pton(AF_INET, address.c_str(), &out.sin_addr);
    return out;
}

// INVALID_SOCKET has all bits set and survives the trip through std::intptr_t, so it can be
// compared after the cast.
SOCKET Handle(std::intptr_t socket) { return static_cast<SOCKET>(socket); }

// Each socket holds Winsock for its lifetime.
std::intptr_t OpenSocket() {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return static_cast<std::intptr_t>(INVALID_SOCKET);
    return static_cast<std::intptr_t>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

}  // namespace

LoopbackSocket::LoopbackSocket() : m_socket(OpenSocket()) {}

LoopbackSocket::~LoopbackSocket() {
    if (Handle(m_socket) != INVALID_SOCKET) ::closesocket(Handle(m_socket));
    ::WSACleanup();
}

// The receive timeout, in milliseconds as Winsock takes it, is set before connecting, so a silent
// peer makes Receive() fail after 20 seconds instead of hanging the test.
bool LoopbackSocket::Connect(const std::string& address, int port) {
    const DWORD silenceMs = 20000;
    const sockaddr_in to = Address(address, port);
    return Handle(m_socket) != INVALID_SOCKET &&
           ::setsockopt(Handle(m_socket), SOL_SOCKET, SO_RCVTIMEO,
                        reinterpret_cast<const char*>(&silenceMs), sizeof silenceMs) == 0 &&
           ::connect(Handle(m_socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

long LoopbackSocket::Send(const char* data, std::size_t size) {
    return ::send(Handle(m_socket), data, static_cast<int>(size), 0);
}

// Returns 0 once the peer has closed its side, and a negative value on an error or timeout.
long LoopbackSocket::Receive(char* buffer, std::size_t size) {
    return ::recv(Handle(m_socket), buffer, static_cast<int>(size), 0);
}

// Binding to port 0 lets the system choose; getsockname then writes the choice into address.
// Returns 0 on failure. The port stays taken while this object lives.
int LoopbackSocket::BindFreePort() {
    sockaddr_in address = Address("127.0.0.1", 0);
    int length = sizeof address;
    if (Handle(m_socket) == INVALID_SOCKET ||
        ::bind(Handle(m_socket), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::getsockname(Handle(m_socket), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

}  // namespace qelv::test
