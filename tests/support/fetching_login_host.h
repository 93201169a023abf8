#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "core/fake_login_host.h"

namespace qelv::test {

// The login protocol with a real fetch in place of the canned pages, against a service whose
// configuration it is given; the window's duties are still recorded by the fake.
class FetchingLoginHost : public FakeLoginHost {
public:
    FetchingLoginHost(const Config& serviceConfig, std::unique_ptr<HttpClient> client)
        : http(std::move(client)) {
        config = serviceConfig;
        FillStations(state, config);
        state.checkPassUrl = MainHostUrl(config, "/login/rcheckpass.php");
    }

    PageResult Fetch(std::string_view url, const BodyRule& rule) override {
        FakeLoginHost::Fetch(url, rule);
        return http->Fetch(url, rule);
    }

    std::unique_ptr<HttpClient> http;
};

}  // namespace qelv::test
