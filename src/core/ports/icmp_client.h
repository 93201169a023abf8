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

// Makes the echo client of one station's probe, on the probe's own thread.
class IcmpClientFactory {
public:
    virtual ~IcmpClientFactory() = default;

    // `host` is a name or a dotted IPv4 address, without a port.
    virtual std::unique_ptr<IcmpClient> Create(const std::string& host) = 0;
};

}  // namespace qelv
