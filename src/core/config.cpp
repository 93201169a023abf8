/*
 * Turns the build's macros into a Config and forms addresses on its main host.
 */
#include "core/config.h"

#include "qelv_build_config.h"

namespace qelv {

Config BuiltInConfig() {
    // Positional: the order must match the members of Config.
    return Config{QELV_MAIN_HOST,     QELV_TELECOM_HOST,  QELV_NETCOM_HOST,
                  QELV_TIETONG_HOST,  QELV_SIGN_CONSTANT, {QELV_SCRAMBLE_OFFSETS},
                  QELV_SERVICE_SCHEME};
}

// The path must bring its own leading slash.
std::string MainHostUrl(const Config& config, std::string_view path) {
    std::string url = config.scheme + "://" + config.mainHost;
    url += path;
    return url;
}

}  // namespace qelv
