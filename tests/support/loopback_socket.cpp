#include "support/loopback_socket.h"

namespace qelv::test {

std::optional<std::string> ExchangeOverTcp(const std::string& address, int port,
                                           const std::string& request) {
    LoopbackSocket socket;
    if (!socket.Connect(address, port)) return std::nullopt;
    for (std::size_t sent = 0; sent < request.size();) {
        const long now = socket.Send(request.data() + sent, request.size() - sent);
        if (now <= 0) return std::nullopt;
        sent += static_cast<std::size_t>(now);
    }
    std::string reply;
    char buffer[4096];
    for (long got; (got = socket.Receive(buffer, sizeof buffer)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(got));
    return reply;
}

int ClosedPort() {
    // Bind a port, then release it: nothing listens there afterwards.
    const int port = LoopbackSocket().BindFreePort();
    return port != 0 ? port : 9;  // the discard port; nothing listens there on a test machine
}

}  // namespace qelv::test
