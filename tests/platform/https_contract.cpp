#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/login.h"
#include "core/login_messages.h"
#include "fakes/fake_login_window.h"
#include "platform/backends.h"
#include "platform/http_contract.h"

namespace qelv::test {
namespace {

using namespace std::chrono_literals;

// A certificate that does not hold counts as a service that cannot be reached: the fall-back login
// opens, over https itself, and nothing is sent again in clear text.
TEST_P(RefusedCertificates, GiveTheFallbackAndNothingOverHttp) {
    StartService(GetParam().certificate);
    const Config config = service.CreateConfig();
    ASSERT_EQ(config.scheme, "https");
    FakeLoginHost host(config, GetParam().trustTheAuthority ? TrustingClient({5000ms, 5s})
                                                            : CreateHttpClient({5000ms, 5s}));
    const ClientState before = host.state;
    LoginExecute(host.Session());

    const std::string base = service.BaseUrl();
    ASSERT_EQ(host.log.size(), 4u) << testing::PrintToString(host.log);
    EXPECT_EQ(host.log[0].rfind("get:" + base + "/login/rcheckpass.php?", 0), 0u) << host.log[0];
    EXPECT_EQ(host.log[1].rfind("open:" + base + "/login/rlogins.php?", 0), 0u) << host.log[1];
    EXPECT_EQ(host.log[2], "close");
    EXPECT_EQ(host.log[3], "notice:" + std::string(kNetworkErrorMessage));
    const std::string verdict = service.VerifyLoginUrl(host.opened[0], "secret");
    EXPECT_EQ(Count(verdict, "\"kind\": \"fallback\""), 1u) << verdict;

    // Not one request reached the service, over TLS or in clear text.
    const std::string checks = service.Requests("checkpass");
    EXPECT_EQ(checks, "[]");
    ExpectNothingPlain();

    // What is saved at close, the identity among it, is as it was.
    EXPECT_EQ(host.state.pcGuid, before.pcGuid);
    EXPECT_EQ(host.state.pcId, before.pcId);
    EXPECT_EQ(host.state.pcTime, before.pcTime);
    EXPECT_EQ(host.state.checkPassUrl, before.checkPassUrl);
    EXPECT_EQ(host.state.serverTime, before.serverTime);
    EXPECT_EQ(host.state.siteIndex, before.siteIndex);
    EXPECT_EQ(host.state.browser, before.browser);
}

const RefusedRow kRefusedRows[] = {
    {.name = "FromAnUnknownAuthority", .certificate = "unknown-authority.pem"},
};

INSTANTIATE_TEST_SUITE_P(Https, RefusedCertificates, testing::ValuesIn(kRefusedRows),
                         [](const testing::TestParamInfo<RefusedRow>& row) {
                             return std::string(row.param.name);
                         });

// A redirect chain that reaches the service speaking TLS, which redirects once more: to a page of
// its own over https, or back to http with the request it got, password and all.
struct RedirectRow {
    const char* name;
    bool startOverHttp = false;  // the first request goes to a plain service, which redirects
    bool backToHttp = false;     // the service speaking TLS redirects to http
};

void PrintTo(const RedirectRow& row, std::ostream* os) { *os << row.name; }

class Redirects : public Https, public testing::WithParamInterface<RedirectRow> {};

// A chain that has reached https never steps back to http: the fetch fails as for a service that
// cannot be reached, and nothing goes out in clear text. Redirects to https are followed. The
// certificate names localhost: Wine's WinINet matches a host against DNS names only.
TEST_P(Redirects, NeverLeaveHttps) {
    const RedirectRow& row = GetParam();
    StartService("localhost.pem");
    const std::string port = std::to_string(service.Port());
    const std::string secure = "https://localhost:" + port;
    const std::string back =
        row.backToHttp ? "http://127.0.0.1:" + port + "{target}" : "{base}/service/help.php";
    ASSERT_TRUE(service.PushReply(R"({"fault": "redirect", "location": ")" + back + R"("})"));
    const std::string request = "/login/rcheckpass.php?UserName=user&PassWord=secret";
    std::string url = secure + request;
    ReferenceServiceClient plain;
    if (row.startOverHttp) {
        ASSERT_TRUE(plain.Start()) << plain.Error();
        ASSERT_TRUE(
            plain.PushReply(R"({"fault": "redirect", "location": ")" + secure + R"({target}"})"));
        url = plain.BaseUrl() + request;
    }
    auto client = TrustingClient({5000ms, 5s});
    const PageResult result = client->Get(url);

    EXPECT_EQ(result.status,
              row.backToHttp ? PageResult::Status::OpenFailed : PageResult::Status::Ok);
    if (row.backToHttp) {
        EXPECT_TRUE(result.body.empty());
    }
    const std::string requests = service.Requests();
    EXPECT_EQ(Count(requests, Kind("checkpass")), 1u) << requests;
    EXPECT_EQ(Count(requests, Kind("help")), row.backToHttp ? 0u : 1u) << requests;
    ExpectNothingPlain();
}

const RedirectRow kRedirectRows[] = {
    {.name = "HttpsToHttps"},
    {.name = "HttpsToHttpIsRefused", .backToHttp = true},
    {.name = "HttpToHttpsToHttps", .startOverHttp = true},
    {.name = "HttpToHttpsToHttpIsRefused", .startOverHttp = true, .backToHttp = true},
};

INSTANTIATE_TEST_SUITE_P(Https, Redirects, testing::ValuesIn(kRedirectRows),
                         [](const testing::TestParamInfo<RedirectRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace qelv::test
