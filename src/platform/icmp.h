#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/icmp_packet.h"

namespace qelv {

enum class IcmpSocketKind {
    None,      // no ICMP socket could be opened: every echo fails
    Datagram,  // an unprivileged ICMP datagram socket; the system strips the IP header
    Raw,       // a raw socket; needs privileges
};

// Which sockets a client may open. Tests pin one kind; the program takes any.
enum class IcmpSocketChoice { Any, DatagramOnly, RawOnly };

// Sends ICMP echo requests to one IPv4 host, one echo at a time. The sequence number counts from 0
// for each client. Create and use it on one thread.
class IcmpClient {
public:
    virtual ~IcmpClient() = default;

    // One echo. The status has 0 bytes on a time-out; nothing comes back when no echo could be
    // sent: the host has no IPv4 address, there is no ICMP socket, or the send failed.
    virtual std::optional<EchoStatus> Ping() = 0;

    virtual IcmpSocketKind SocketKind() const = 0;
};

// `host` is a name or a dotted IPv4 address, without a port. A datagram socket is tried first,
// then a raw socket.
std::unique_ptr<IcmpClient> MakeIcmpClient(const std::string& host,
                                           IcmpSocketChoice choice = IcmpSocketChoice::Any,
                                           int timeoutMs = kEchoTimeoutMs);

}  // namespace qelv
