#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qelv {

// The values of the build that the window and the protocol need. Tests build their own so that a
// window can talk to a local service on any port.
struct Config {
    std::string mainHost;      // host[:port]
    std::string telecomHost;   // host[:port]
    std::string netcomHost;    // host[:port]
    std::string tietongHost;   // host[:port]
    std::string signConstant;  // 12 bytes, never sent, shown or stored
    std::array<int, 10> scrambleOffsets{};
    // "http" or "https": the scheme of every address the client makes itself. Addresses that the
    // service names in its commands are used as they come.
    std::string scheme = "http";
};

// The configuration that the build was made with.
Config BuiltInConfig();

// scheme + "://" + main host + path: an address on the service that the client makes itself.
std::string MainHostUrl(const Config& config, std::string_view path);

}  // namespace qelv
