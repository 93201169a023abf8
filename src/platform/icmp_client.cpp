/*
 * Adapts CreateIcmpClient to the IcmpClientFactory interface, leaving the socket choice and the
 * time-out at their defaults.
 */
#include "platform/backends.h"

namespace qelv {

namespace {

class SystemIcmpClients final : public IcmpClientFactory {
public:
    std::unique_ptr<IcmpClient> Create(const std::string& host) override {
        return CreateIcmpClient(host);
    }
};

}  // namespace

std::unique_ptr<IcmpClientFactory> CreateIcmpClientFactory() {
    return std::make_unique<SystemIcmpClients>();
}

}  // namespace qelv
