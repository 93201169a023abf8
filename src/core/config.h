#pragma once

#include <array>
#include <string>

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
};

// The configuration that the build was made with.
Config BuiltInConfig();

}  // namespace qelv
