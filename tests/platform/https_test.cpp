// The libcurl fetch over TLS beyond the rules every backend keeps (https_contract.cpp): a whole
// login to an address by IP, and the certificates that Wine's WinINet cannot be asked about.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/login.h"
#include "fakes/fake_login_window.h"
#include "platform/backends.h"
#include "platform/http_contract.h"
#include "platform/linux/trusting_http_client.h"

namespace qelv::test {

// The authority is handed to the fetch through its test seam.
std::unique_ptr<HttpClient> Https::TrustingClient(HttpTimeouts timeouts) const {
    std::ifstream in(service.CertificateFile("authority.pem"), std::ios::binary);
    const std::string authority{std::istreambuf_iterator<char>(in), {}};
    return CreateHttpClientTrusting(authority, timeouts);
}

namespace {

using namespace std::chrono_literals;

TEST_F(Https, WholeLoginRunsOverTls) {
    StartService("good.pem");
    const Config config = service.CreateConfig();
    ASSERT_EQ(config.scheme, "https");
    FakeLoginHost host(config, TrustingClient({5000ms, 5s}));
    LoginExecute(host.Session());

    const std::string base = "https://" + service.HostPort();
    ASSERT_EQ(host.http.Asked().size(), 1u);
    EXPECT_EQ(host.http.Asked()[0].rfind(base + "/login/rcheckpass.php?UserName=user&", 0), 0u);
    const std::string checks = service.Requests("checkpass");
    ASSERT_EQ(Count(checks, Kind("checkpass")), 1u) << service.Requests();
    EXPECT_EQ(Count(checks, "\"valid\": true"), 1u) << checks;
    // The service's login page, named by its reply with the scheme it speaks, opens signed.
    ASSERT_EQ(host.opened.size(), 1u) << testing::PrintToString(host.log);
    EXPECT_EQ(host.opened[0].rfind(base + "/login/rlogins.php?", 0), 0u) << host.opened[0];
    const std::string verdict = service.VerifyLoginUrl(host.opened[0], "secret");
    EXPECT_EQ(Count(verdict, "\"valid\": true"), 1u) << verdict;
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "close"), 0);
    ExpectNothingPlain();
}

const RefusedRow kLinuxRefusedRows[] = {
    {.name = "ForAnotherHostName", .certificate = "other-host.pem"},
    {.name = "Expired", .certificate = "expired.pem"},
    // The seam adds to what is trusted only where a test asks for it.
    {.name = "AuthorityNotInTheSystemStore", .certificate = "good.pem", .trustTheAuthority = false},
};

INSTANTIATE_TEST_SUITE_P(Linux, RefusedCertificates, testing::ValuesIn(kLinuxRefusedRows),
                         [](const testing::TestParamInfo<RefusedRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace qelv::test
