#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/login.h"
#include "core/login_messages.h"
#include "platform/http_client.h"
#include "platform/linux/http_client.h"
#include "support/fetch_rows.h"
#include "support/fetching_login_host.h"
#include "support/reference_service.h"
#include "support/test_certificates.h"

namespace qelv {
namespace {

using namespace std::chrono_literals;

std::string Dump(const QJsonArray& records) {
    return QJsonDocument(records).toJson().toStdString();
}

class Https : public testing::Test {
protected:
    static void SetUpTestSuite() {
        certificates = new test::TestCertificates;
        ASSERT_TRUE(certificates->Make()) << certificates->Error().toStdString();
    }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override { ASSERT_NE(certificates, nullptr); }

    void StartService(const char* certificate) {
        ASSERT_TRUE(
            service.StartTls(certificates->Path(certificate), certificates->Path("server.key")))
            << service.Error().toStdString();
    }

    // Nothing ever reached the service in clear text, on its port or elsewhere.
    void ExpectNothingPlain() const {
        const QJsonArray plain = service.Requests(QStringLiteral("plain"));
        EXPECT_TRUE(plain.isEmpty()) << Dump(plain);
    }

    inline static test::TestCertificates* certificates = nullptr;
    test::ReferenceService service;
};

TEST_F(Https, WholeLoginRunsOverTls) {
    StartService("good.pem");
    const Config config = service.CreateConfig();
    ASSERT_EQ(config.scheme, "https");
    test::FetchingLoginHost host(
        config, CreateHttpClientTrusting(certificates->AuthorityPem(), {5000ms, 5s}));
    LoginExecute(host.Session());

    const std::string base = "https://" + service.HostPort();
    ASSERT_EQ(host.gets.size(), 1u);
    EXPECT_EQ(host.gets[0].rfind(base + "/login/rcheckpass.php?UserName=user&", 0), 0u);
    const QJsonArray checks = service.Requests(QStringLiteral("checkpass"));
    ASSERT_EQ(checks.size(), 1) << Dump(service.Requests());
    EXPECT_TRUE(checks[0].toObject().value(QStringLiteral("valid")).toBool()) << Dump(checks);
    // The service's login page, named by its reply with the scheme it speaks, opens signed.
    ASSERT_EQ(host.opened.size(), 1u) << testing::PrintToString(host.log);
    EXPECT_EQ(host.opened[0].rfind(base + "/login/rlogins.php?", 0), 0u) << host.opened[0];
    const QJsonObject verdict = service.VerifyLoginUrl(host.opened[0], "secret");
    EXPECT_TRUE(verdict.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(verdict).toJson().toStdString();
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "close"), 0);
    ExpectNothingPlain();
}

struct RefusedRow {
    const char* name;
    const char* certificate;
    bool trustTheAuthority = true;  // else the fetch as the program builds it
};

void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class RefusedCertificates : public Https, public testing::WithParamInterface<RefusedRow> {};

// A certificate that does not hold counts as a service that cannot be reached: the fall-back login
// opens, over https itself, and nothing is sent again in clear text.
TEST_P(RefusedCertificates, GiveTheFallbackAndNothingOverHttp) {
    StartService(GetParam().certificate);
    const Config config = service.CreateConfig();
    test::FetchingLoginHost host(
        config, GetParam().trustTheAuthority
                    ? CreateHttpClientTrusting(certificates->AuthorityPem(), {5000ms, 5s})
                    : CreateHttpClient({5000ms, 5s}));
    const ClientState before = host.state;
    LoginExecute(host.Session());

    const std::string base = "https://" + service.HostPort();
    ASSERT_EQ(host.log.size(), 4u) << testing::PrintToString(host.log);
    EXPECT_EQ(host.log[0].rfind("get:" + base + "/login/rcheckpass.php?", 0), 0u) << host.log[0];
    EXPECT_EQ(host.log[1].rfind("open:" + base + "/login/rlogins.php?", 0), 0u) << host.log[1];
    EXPECT_EQ(host.log[2], "close");
    EXPECT_EQ(host.log[3], "notice:" + std::string(kNetworkErrorMessage));
    const QJsonObject verdict = service.VerifyLoginUrl(host.opened[0], "secret");
    EXPECT_EQ(verdict.value(QStringLiteral("kind")).toString(), QStringLiteral("fallback"));

    // Not one request reached the service, over TLS or in clear text.
    const QJsonArray checks = service.Requests(QStringLiteral("checkpass"));
    EXPECT_TRUE(checks.isEmpty()) << Dump(checks);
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
    {.name = "ForAnotherHostName", .certificate = "other-host.pem"},
    {.name = "Expired", .certificate = "expired.pem"},
    {.name = "FromAnUnknownAuthority", .certificate = "unknown-authority.pem"},
    // The seam adds to what is trusted only where a test asks for it.
    {.name = "AuthorityNotInTheSystemStore", .certificate = "good.pem", .trustTheAuthority = false},
};

INSTANTIATE_TEST_SUITE_P(Https, RefusedCertificates, testing::ValuesIn(kRefusedRows),
                         [](const testing::TestParamInfo<RefusedRow>& row) {
                             return std::string(row.param.name);
                         });

class Redirects : public Https, public testing::WithParamInterface<test::RedirectRow> {};

// A chain that has reached https never steps back to http: the fetch fails as for a service that
// cannot be reached, and nothing goes out in clear text. Redirects to https are followed.
TEST_P(Redirects, NeverLeaveHttps) {
    const test::RedirectRow& row = GetParam();
    StartService("good.pem");
    const QString back = row.backToHttp
                             ? QString::fromStdString("http://" + service.HostPort() + "{target}")
                             : QStringLiteral("{base}/service/help.php");
    ASSERT_TRUE(service.PushReply({{QStringLiteral("fault"), QStringLiteral("redirect")},
                                   {QStringLiteral("location"), back}}));
    const std::string request = "/login/rcheckpass.php?UserName=user&PassWord=secret";
    std::string url = service.BaseUrl() + request;
    test::ReferenceService plain;
    if (row.startOverHttp) {
        ASSERT_TRUE(plain.Start()) << plain.Error().toStdString();
        ASSERT_TRUE(plain.PushReply({{QStringLiteral("fault"), QStringLiteral("redirect")},
                                     {QStringLiteral("location"),
                                      QString::fromStdString(service.BaseUrl() + "{target}")}}));
        url = plain.BaseUrl() + request;
    }
    auto client = CreateHttpClientTrusting(certificates->AuthorityPem(), {5000ms, 5s});
    const PageResult result = client->Get(url);

    EXPECT_EQ(result.status,
              row.backToHttp ? PageResult::Status::OpenFailed : PageResult::Status::Ok);
    if (row.backToHttp) {
        EXPECT_TRUE(result.body.empty());
    }
    EXPECT_EQ(service.Requests(QStringLiteral("checkpass")).size(), 1) << Dump(service.Requests());
    EXPECT_EQ(service.Requests(QStringLiteral("help")).size(), row.backToHttp ? 0 : 1);
    ExpectNothingPlain();
}

INSTANTIATE_TEST_SUITE_P(Https, Redirects, testing::ValuesIn(test::kRedirectRows),
                         [](const testing::TestParamInfo<test::RedirectRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace qelv
