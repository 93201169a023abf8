/*
 * Sends control requests to the reference service over a blocking socket, with a new connection
 * for each. ConnectTo takes the ports and token from the state file and has to succeed before Post
 * or Get, which put that token in their headers. Both write an HTTP/1.0 request as text and pass
 * it to Exchange, which returns the body and sets the status. The URLs and the config are built
 * from m_port, while control requests go to ControlPort().
 */
#include "reference_service_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/service_address.h"

namespace qelv::test {

namespace {

// Declare it before a Socket in the same scope: locals are destroyed in reverse order, so the
// socket is closed before WSACleanup runs.
class Winsock {
public:
    Winsock() {
        WSADATA data{};
        ok = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock() {
        if (ok) ::WSACleanup();
    }
    bool ok = false;
};

class Socket {
public:
    Socket() : s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
    ~Socket() {
        if (s != INVALID_SOCKET) ::closesocket(s);
    }
    SOCKET s;
};

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

bool ReferenceServiceClient::Connect() {
    const char* state = std::getenv("QELV_REFERENCE_SERVICE");
    if (state == nullptr) {
        m_error = "QELV_REFERENCE_SERVICE is not set: the reference service fixture did not run";
        return false;
    }
    return ConnectTo(state);
}

bool ReferenceServiceClient::ConnectTo(const std::string& state) {
    std::ifstream in(state);
    std::string word;
    // Keywords may come in any order and unknown words are skipped. On a new object a file without
    // CONTROL leaves m_controlPort at 0, so control requests use m_port; a file that cannot be
    // opened yields no words and fails the check below.
    while (in >> word) {
        if (word == "PORT") in >> m_port;
        if (word == "TOKEN") in >> m_token;
        if (word == "CONTROL") in >> m_controlPort;
    }
    if (m_port == 0 || m_token.empty()) {
        m_error = "no port and token in " + state;
        return false;
    }
    // The reset doubles as the probe, so it has to follow the reading of port and token. Any
    // status but 200 counts as no answer.
    if (!Reset()) {
        m_error = "the reference service does not answer on port " + std::to_string(ControlPort());
        return false;
    }
    return true;
}

std::string ReferenceServiceClient::BaseUrl() const {
    return ServiceAddress{m_port, Scheme()}.BaseUrl();
}

std::string ReferenceServiceClient::CheckPassUrl() const {
    return ServiceAddress{m_port, Scheme()}.CheckPassUrl();
}

Config ReferenceServiceClient::CreateConfig() const {
    return ServiceAddress{m_port, Scheme()}.CreateConfig();
}

// The status stays 0 when no reply arrives, which Post and Get treat like any other status that is
// not 200.
std::string ReferenceServiceClient::Exchange(const std::string& request, int* status) {
    *status = 0;
    Winsock winsock;
    Socket socket;
    if (!winsock.ok || socket.s == INVALID_SOCKET) return {};
    const sockaddr_in address = Loopback(ControlPort());
    if (::connect(socket.s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    if (::send(socket.s, request.data(), static_cast<int>(request.size()), 0) !=
        static_cast<int>(request.size()))
        return {};
    std::string reply;
    char buffer[4096];
    // The reply ends when the service closes the connection, which the requests ask for with
    // "Connection: close"; Content-Length is not looked at.
    for (;;) {
        const int got = ::recv(socket.s, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    // "HTTP/1.0 200 OK\r\n..."
    const std::size_t blank = reply.find(' ');
    // In "HTTP/1.0 200 OK" the first blank is at index 8, so atoi starts at index 9 and stops
    // after 200.
    if (blank != std::string::npos) *status = std::atoi(reply.c_str() + blank + 1);
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

bool ReferenceServiceClient::Post(const std::string& path, const std::string& json) {
    std::ostringstream request;
    request << "POST " << path << " HTTP/1.0\r\nHost: 127.0.0.1:" << ControlPort()
            << "\r\nX-Control-Token: " << m_token
            << "\r\nContent-Type: application/json\r\nContent-Length: " << json.size()
            << "\r\nConnection: close\r\n\r\n"
            << json;
    int status = 0;
    Exchange(request.str(), &status);
    return status == 200;
}

std::string ReferenceServiceClient::Get(const std::string& path) {
    std::ostringstream request;
    request << "GET " << path << " HTTP/1.0\r\nHost: 127.0.0.1:" << ControlPort()
            << "\r\nX-Control-Token: " << m_token << "\r\nConnection: close\r\n\r\n";
    int status = 0;
    std::string body = Exchange(request.str(), &status);
    return status == 200 ? body : std::string();
}

// Binding to port 0 lets the system choose a free port, which getsockname reads back. The socket
// never listens and is closed on return, so the number is not reserved for the caller.
int ClosedPort() {
    Winsock winsock;
    Socket socket;
    sockaddr_in address = Loopback(0);
    if (::bind(socket.s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 9;  // the discard port; nothing listens there on a test machine
    int length = sizeof address;
    ::getsockname(socket.s, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace qelv::test
