#pragma once

#include <memory>
#include <string>

#include "core/ports/icmp_client.h"

namespace qelv {

// Which sockets a client may open. Tests pin one kind; the program takes any.
enum class IcmpSocketChoice { Any, DatagramOnly, RawOnly };

// The clients the latency probe uses: any socket kind, the echo time-out of the protocol.
std::unique_ptr<IcmpClientFactory> CreateIcmpClientFactory();

// `host` is a name or a dotted IPv4 address, without a port. A datagram socket is tried first,
// then a raw socket.
std::unique_ptr<IcmpClient> CreateIcmpClient(const std::string& host,
                                             IcmpSocketChoice choice = IcmpSocketChoice::Any,
                                             int timeoutMs = kEchoTimeoutMs);

}  // namespace qelv
