/*
 * Checks a Services bundle before use and throws at the first unset member in the order tested, so
 * one exception names one member even if several are missing. `panes` is not tested, being
 * optional.
 */
#include "ui/services.h"

#include <stdexcept>

namespace qelv {

void CheckServices(const Services& services) {
    const auto require = [](bool set, const char* name) {
        if (!set) throw std::invalid_argument(std::string("Services.") + name + " is not set");
    };
    require(services.dialogs != nullptr, "dialogs");
    require(services.probes != nullptr, "probes");
    require(services.settings != nullptr, "settings");
    require(services.http != nullptr, "http");
    require(services.launcher != nullptr, "launcher");
    require(services.clock != nullptr, "clock");
    require(services.browserFiles != nullptr, "browserFiles");
    require(services.icmpClients != nullptr, "icmpClients");
    // A function, not a pointer: empty converts to false.
    require(static_cast<bool>(services.threads), "threads");
}

}  // namespace qelv
