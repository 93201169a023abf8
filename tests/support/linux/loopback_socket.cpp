/*
 * Carries out LoopbackSocket with the Linux socket calls on one IPv4 stream descriptor, made and
 * closed with the object. If none could be made it stays negative, and Connect() and
 * BindFreePort() report failure without using it.
 */
#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qelv::test {
namespace {

sockaddr_in Address(const std::string& address, int port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &out.sin_addr);
    return out;
}

}  // namespace

LoopbackSocket::LoopbackSocket() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {}

LoopbackSocket::~LoopbackSocket() {
    if (m_socket >= 0) ::close(static_cast<int>(m_socket));
}

bool LoopbackSocket::Connect(const std::string& address, int port) {
    const int fd = static_cast<int>(m_socket);
    const timeval silence{.tv_sec = 20, .tv_usec = 0};
    const sockaddr_in to = Address(address, port);
    // The time-out is set before connecting, so it already holds for the first Receive(), which
    // then returns -1 after 20 s of silence.
    return fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof silence) == 0 &&
           ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

long LoopbackSocket::Send(const char* data, std::size_t size) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE and end the test
    // process.
    return ::send(static_cast<int>(m_socket), data, size, MSG_NOSIGNAL);
}

long LoopbackSocket::Receive(char* buffer, std::size_t size) {
    return ::recv(static_cast<int>(m_socket), buffer, size, 0);
}

int LoopbackSocket::BindFreePort() {
    const int fd = static_cast<int>(m_socket);
    // Port 0 lets the kernel choose; getsockname() then reads the choice back.
    sockaddr_in address = Address("127.0.0.1", 0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

}  // namespace qelv::test
