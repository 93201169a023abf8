#pragma once

#include <string>

#include "core/config.h"

namespace qelv::test {

// Where the reference service listens on loopback, and the client's configuration that sends
// every station there; shared by the service's driver and its Windows client.
struct ServiceAddress {
    int port = 0;
    std::string scheme = "http";

    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port); }
    std::string BaseUrl() const { return scheme + "://" + HostPort(); }
    std::string CheckPassUrl() const { return BaseUrl() + "/login/rcheckpass.php"; }

    Config CreateConfig() const {
        Config config = BuiltInConfig();
        const std::string suffix = ":" + std::to_string(port);
        config.mainHost = "127.0.0.1" + suffix;
        config.telecomHost = "127.0.0.2" + suffix;
        config.netcomHost = "127.0.0.3" + suffix;
        config.tietongHost = "127.0.0.4" + suffix;
        config.scheme = scheme;
        return config;
    }
};

}  // namespace qelv::test
