#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/login.h"
#include "core/login_messages.h"
#include "platform/http.h"
#include "reference_service_client.h"
#include "support/fetching_login_host.h"

namespace qelv {
namespace {

using namespace std::chrono_literals;

// The state file of the service that speaks TLS with a certificate of an authority that no store
// holds: "tls/unknown-authority.state" beside the plain service's state file.
std::string UnknownAuthorityState() {
    const char* state = std::getenv("QELV_REFERENCE_SERVICE");
    if (state == nullptr) return {};
    const std::string path(state);
    return path.substr(0, path.find_last_of("/\\") + 1) + "tls/unknown-authority.state";
}

// WinINet checks against the system's store only, and Wine's refuses every certificate of a
// throw-away authority (it finds no revocation information for it, even with the authority in the
// user's root store), so only a refusal can be shown here: it counts as a service that cannot be
// reached, the fall-back login opens over https, and not one request reaches the service, in TLS
// or in clear text.
TEST(Https, UnknownAuthorityGivesTheFallbackAndNothingOverHttp) {
    test::ReferenceServiceClient service;
    ASSERT_FALSE(UnknownAuthorityState().empty())
        << "QELV_REFERENCE_SERVICE is not set: the fixtures did not run";
    ASSERT_TRUE(service.ConnectTo(UnknownAuthorityState())) << service.Error();
    const Config config = service.CreateConfig();
    ASSERT_EQ(config.scheme, "https");
    test::FetchingLoginHost host(config, CreateHttpClient({5000ms, 5s}));
    const ClientState before = host.state;
    LoginExecute(host.Session());

    const std::string base = service.BaseUrl();
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[0].rfind("get:" + base + "/login/rcheckpass.php?", 0), 0u) << host.log[0];
    EXPECT_EQ(host.log[1].rfind("open:" + base + "/login/rlogins.php?", 0), 0u) << host.log[1];
    EXPECT_EQ(host.log[2], "close");
    EXPECT_EQ(host.log[3], "notice:" + std::string(kNetworkErrorMessage));
    const std::string requests = service.Get("/control/requests");
    EXPECT_EQ(requests.find("\"kind\": \"checkpass\""), std::string::npos) << requests;
    EXPECT_EQ(requests.find("\"kind\": \"plain\""), std::string::npos) << requests;
    EXPECT_EQ(host.state.pcId, before.pcId);
    EXPECT_EQ(host.state.pcGuid, before.pcGuid);
    EXPECT_EQ(host.state.pcTime, before.pcTime);
    EXPECT_EQ(host.state.checkPassUrl, before.checkPassUrl);
}

}  // namespace
}  // namespace qelv
