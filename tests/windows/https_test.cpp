#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/login.h"
#include "core/login_messages.h"
#include "platform/http_client.h"
#include "reference_service_client.h"
#include "support/fetch_rows.h"
#include "support/fetching_login_host.h"

namespace qelv {
namespace {

using namespace std::chrono_literals;

// The state file of a service that speaks TLS, "tls/<name>.state" beside the plain service's state
// file: "unknown-authority" with a certificate of an authority that no store holds, "localhost"
// with one for localhost from the authority that the run's Wine prefix trusts.
std::string TlsState(const char* name) {
    const char* state = std::getenv("QELV_REFERENCE_SERVICE");
    if (state == nullptr) return {};
    const std::string path(state);
    return path.substr(0, path.find_last_of("/\\") + 1) + "tls/" + name + ".state";
}

std::size_t CountKind(const std::string& requests, const std::string& kind) {
    const std::string record = "\"kind\": \"" + kind + "\"";
    std::size_t count = 0;
    for (std::size_t at = requests.find(record); at != std::string::npos;
         at = requests.find(record, at + 1))
        ++count;
    return count;
}

// A certificate of an authority that no store holds counts as a service that cannot be reached:
// the fall-back login opens over https, and not one request reaches the service, in TLS or in
// clear text.
TEST(Https, UnknownAuthorityGivesTheFallbackAndNothingOverHttp) {
    test::ReferenceServiceClient service;
    ASSERT_FALSE(TlsState("unknown-authority").empty())
        << "QELV_REFERENCE_SERVICE is not set: the fixtures did not run";
    ASSERT_TRUE(service.ConnectTo(TlsState("unknown-authority"))) << service.Error();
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

class Redirects : public testing::TestWithParam<test::RedirectRow> {};

// A chain that has reached https never steps back to http: the fetch fails as for a service that
// cannot be reached, and nothing goes out in clear text. Redirects to https are followed.
TEST_P(Redirects, NeverLeaveHttps) {
    const test::RedirectRow& row = GetParam();
    test::ReferenceServiceClient service;
    ASSERT_FALSE(TlsState("localhost").empty())
        << "QELV_REFERENCE_SERVICE is not set: the fixtures did not run";
    ASSERT_TRUE(service.ConnectTo(TlsState("localhost"))) << service.Error();
    const std::string port = std::to_string(service.Port());
    const std::string secure = "https://localhost:" + port;
    const std::string back =
        row.backToHttp ? "http://127.0.0.1:" + port + "{target}" : "{base}/service/help.php";
    ASSERT_TRUE(service.PushReply(R"({"fault": "redirect", "location": ")" + back + R"("})"));
    const std::string request = "/login/rcheckpass.php?UserName=user&PassWord=secret";
    std::string url = secure + request;
    test::ReferenceServiceClient plain;
    if (row.startOverHttp) {
        ASSERT_TRUE(plain.Connect()) << plain.Error();
        ASSERT_TRUE(
            plain.PushReply(R"({"fault": "redirect", "location": ")" + secure + R"({target}"})"));
        url = plain.BaseUrl() + request;
    }
    auto client = CreateHttpClient({5000ms, 5s});
    const PageResult result = client->Get(url);

    EXPECT_EQ(result.status,
              row.backToHttp ? PageResult::Status::OpenFailed : PageResult::Status::Ok);
    if (row.backToHttp) {
        EXPECT_TRUE(result.body.empty());
    }
    const std::string requests = service.Get("/control/requests");
    EXPECT_EQ(CountKind(requests, "checkpass"), 1u) << requests;
    EXPECT_EQ(CountKind(requests, "help"), row.backToHttp ? 0u : 1u) << requests;
    EXPECT_EQ(CountKind(requests, "plain"), 0u) << requests;
}

INSTANTIATE_TEST_SUITE_P(Https, Redirects, testing::ValuesIn(test::kRedirectRows),
                         [](const testing::TestParamInfo<test::RedirectRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace qelv
