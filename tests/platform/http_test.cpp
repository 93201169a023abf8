#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "core/login.h"
#include "core/protocol.h"
#include "platform/http_client.h"
#include "support/address_rows.h"
#include "support/fetch_rows.h"
#include "support/loopback_proxy.h"
#include "support/reference_service.h"
#include "support/scoped_environment.h"
#include "support/service_suite.h"

namespace qelv {
namespace {

using namespace std::chrono_literals;

class HttpAgainstService : public test::ServiceSuite {
protected:
    std::string CheckPassUrlFor(const std::string& user, const std::string& password) const {
        CheckPassInput in;
        in.checkPassUrl = service->CheckPassUrl();
        in.user = user;
        in.password = password;
        in.pcId = "0123456789ABCDEF0123456789ABCDEF";
        in.pcType = "2";
        in.ids = {"PC-1", "BFEBFBFF000906EA", "WD-WX 123", "00-11-22-33-44-55"};
        return BuildCheckPassUrl(service->CreateConfig(), in);
    }
};

TEST_F(HttpAgainstService, CheckPassRequestIsAcceptedWithOnlyTheHostHeader) {
    // 张三 and a password with a blank, "%", "&" and "=" in GBK.
    const std::string user = "\xD5\xC5\xC8\xFD";
    const std::string password = "p a%s&s=\xC3\xDC";
    auto client = CreateHttpClient();
    const PageResult result = client->Get(CheckPassUrlFor(user, password));
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(CutReply(result.body).rfind("finish:", 0), 0u) << result.body;

    const QJsonArray requests = service->Requests(QStringLiteral("checkpass"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests[0].toObject();
    EXPECT_TRUE(request.value(QStringLiteral("valid")).toBool())
        << QJsonDocument(request).toJson().toStdString();
    const QJsonObject hex = request.value(QStringLiteral("params_hex")).toObject();
    EXPECT_EQ(hex.value(QStringLiteral("UserName")).toString(), QStringLiteral("d5c5c8fd"));
    // The service keeps only the MD5 of the password it decoded.
    EXPECT_EQ(request.value(QStringLiteral("password_md5")).toString().toLatin1(),
              QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Md5)
                  .toHex());
    const QJsonArray headers = request.value(QStringLiteral("headers")).toArray();
    ASSERT_EQ(headers.size(), 1) << QJsonDocument(headers).toJson().toStdString();
    EXPECT_EQ(headers[0].toArray()[0].toString(), QStringLiteral("Host"));
}

TEST_F(HttpAgainstService, WrongSignatureIsRejectedByTheService) {
    std::string url = CheckPassUrlFor("user", "secret");
    url.back() = url.back() == '0' ? '1' : '0';
    auto client = CreateHttpClient();
    const PageResult result = client->Get(url);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    const QJsonArray requests = service->Requests(QStringLiteral("checkpass"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].toObject().value(QStringLiteral("valid")).toBool());
    EXPECT_NE(CutReply(result.body).rfind("finish:", 0), 0u);
}

struct FaultRow {
    const char* name;
    const char* fault;
    PageResult::Status status = PageResult::Status::Ok;
    std::size_t size = std::string::npos;  // of the body; npos: not checked
    const char* reply = "";                // CutReply of the body
    int keep = -1;  // "cut", "reset", "bad_chunk": bytes of the page sent; -1: all of it
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

class Faults : public HttpAgainstService, public testing::WithParamInterface<FaultRow> {};

TEST_P(Faults, AreReportedAsTheLoginExpects) {
    const FaultRow& row = GetParam();
    QJsonObject reply{{QStringLiteral("fault"), QString::fromLatin1(row.fault)},
                      {QStringLiteral("seconds"), 3},
                      {QStringLiteral("keep"), row.keep}};
    ASSERT_TRUE(service->PushReply(reply));
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, row.status);
    if (row.size != std::string::npos) {
        EXPECT_EQ(result.body.size(), row.size);
    }
    EXPECT_EQ(result.body.find('\0'), std::string::npos);
    EXPECT_EQ(CutReply(result.body), row.reply);
}

const FaultRow kFaultRows[] = {
    {.name = "ErrorPage", .fault = "error500"},
    {.name = "NoMarkers", .fault = "no_markers"},
    {.name = "ErrorTextPassesThrough",
     .fault = "error_text",
     .reply = "Error 1001: the service is closed for maintenance"},
    {.name = "BigPageCutAt90000", .fault = "big", .size = HttpClient::kMaxBody},
    {.name = "NulByteCutsThePage", .fault = "nul", .size = 36},
    {.name = "EmptyReply", .fault = "empty", .size = 0},
    {.name = "DroppedConnection",
     .fault = "drop",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
    {.name = "StallBeforeReply",
     .fault = "stall",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
    // What arrived of a body that broke off is the reply; the envelope rules judge it.
    {.name = "StallInBody", .fault = "stall_body", .size = 20},
    {.name = "RedirectFollowed", .fault = "redirect"},
    {.name = "ClosedAfterTheWholeEnvelope", .fault = "cut", .reply = "finish:info=cut"},
    {.name = "ResetAfterTheWholeEnvelope", .fault = "reset", .reply = "finish:info=cut"},
    {.name = "BrokenChunkAfterTheWholeEnvelope", .fault = "bad_chunk", .reply = "finish:info=cut"},
    {.name = "ClosedInsideTheEnvelope", .fault = "cut", .size = 40, .keep = 40},
};

INSTANTIATE_TEST_SUITE_P(Http, Faults, testing::ValuesIn(kFaultRows),
                         [](const testing::TestParamInfo<FaultRow>& row) {
                             return std::string(row.param.name);
                         });

struct TrickleRow {
    const char* name;
    bool inHead = false;  // the bytes trickle before the headers end, else in the body
    std::chrono::milliseconds total = HttpTimeouts{}.total;
    PageResult::Status status = PageResult::Status::Ok;
    const char* reply = "";  // CutReply of the body
};

void PrintTo(const TrickleRow& row, std::ostream* out) { *out << row.name; }

class Trickle : public HttpAgainstService, public testing::WithParamInterface<TrickleRow> {};

// A byte every 0.1 s for 3 s never trips the stall rule (5 s here; curl counts only body bytes
// for it, so header bytes do not keep a transfer alive), so only the overall limit ends it early.
TEST_P(Trickle, EndsAtTheOverallLimit) {
    const TrickleRow& row = GetParam();
    ASSERT_TRUE(service->PushReply({{QStringLiteral("fault"), QStringLiteral("trickle")},
                                    {QStringLiteral("seconds"), 3},
                                    {QStringLiteral("head"), row.inHead}}));
    auto client = CreateHttpClient({2000ms, 5s, row.total});
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(CutReply(result.body), row.reply);
    if (row.status == PageResult::Status::OpenFailed) {
        EXPECT_TRUE(result.body.empty());
    }
}

const TrickleRow kTrickleRows[] = {
    {.name = "InHeadersCannotBeOpened",
     .inHead = true,
     .total = 1000ms,
     .status = PageResult::Status::OpenFailed},
    {.name = "InBodyKeepsOnlyWhatArrived", .total = 1000ms},
    {.name = "InHeadersWithinTheLimitIsRead", .inHead = true, .reply = "finish:info=trickled"},
    {.name = "InBodyWithinTheLimitIsRead", .reply = "finish:info=trickled"},
};

INSTANTIATE_TEST_SUITE_P(Http, Trickle, testing::ValuesIn(kTrickleRows),
                         [](const testing::TestParamInfo<TrickleRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(HttpAgainstService, RedirectToAFileIsNotFollowed) {
    ASSERT_TRUE(
        service->PushReply({{QStringLiteral("fault"), QStringLiteral("redirect")},
                            {QStringLiteral("location"), QStringLiteral("file:///etc/passwd")}}));
    auto client = CreateHttpClient();
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
    EXPECT_TRUE(result.body.empty());
}

using test::AddressRow;
using test::kAddressRows;

class AddressBytes : public HttpAgainstService, public testing::WithParamInterface<AddressRow> {};

// curl refuses such an address as malformed; the fetch writes the bytes as %XX and asks.
TEST_P(AddressBytes, AreEscapedSoTheRequestIsMade) {
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(service->BaseUrl() + "/login/report" + GetParam().target);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(result.body, "OK");
    const QJsonArray requests = service->Requests(QStringLiteral("report"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests[0].toObject();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString() + QStringLiteral("?") +
                  request.value(QStringLiteral("query")).toString(),
              QStringLiteral("/login/report") + QString::fromLatin1(GetParam().sent));
}

INSTANTIATE_TEST_SUITE_P(Http, AddressBytes, testing::ValuesIn(kAddressRows),
                         [](const testing::TestParamInfo<AddressRow>& row) {
                             return std::string(row.param.name);
                         });

class Credentials : public HttpAgainstService,
                    public testing::WithParamInterface<test::CredentialRow> {};

// User information in an address is dropped: no credential travels that the user did not type.
TEST_P(Credentials, AreNeverSent) {
    const std::string help = "http://user:secret@" + service->HostPort() + "/service/help.php";
    std::string url = help;
    if (GetParam().inRedirect) {
        ASSERT_TRUE(
            service->PushReply({{QStringLiteral("fault"), QStringLiteral("redirect")},
                                {QStringLiteral("location"), QString::fromStdString(help)}}));
        url = CheckPassUrlFor("user", "secret");
    }
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(url);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    const QJsonArray requests = service->Requests(QStringLiteral("help"));
    ASSERT_EQ(requests.size(), 1) << QJsonDocument(service->Requests()).toJson().toStdString();
    const QJsonArray headers = requests[0].toObject().value(QStringLiteral("headers")).toArray();
    EXPECT_EQ(headers, (QJsonArray{QJsonArray{QStringLiteral("Host"),
                                              QString::fromStdString(service->HostPort())}}))
        << QJsonDocument(headers).toJson().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Http, Credentials, testing::ValuesIn(test::kCredentialRows),
                         [](const testing::TestParamInfo<test::CredentialRow>& row) {
                             return std::string(row.param.name);
                         });

class BodyRules : public HttpAgainstService,
                  public testing::WithParamInterface<test::BodyRuleRow> {};

TEST_P(BodyRules, KeepTheBytesTheRuleAllows) {
    const test::BodyRuleRow& row = GetParam();
    ASSERT_TRUE(service->PushReply({{QStringLiteral("fault"), QStringLiteral("bytes")},
                                    {QStringLiteral("size"), static_cast<qint64>(row.size)}}));
    auto client = CreateHttpClient({2000ms, 1s});
    const std::string url = CheckPassUrlFor("user", "secret");
    const PageResult result = row.login ? client->Get(url) : client->Fetch(url, row.rule);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(result.cut, row.cut);
    ASSERT_EQ(result.body.size(), row.kept);
    const std::string expected = test::PatternBytes(row.kept);
    const auto differs = std::mismatch(result.body.begin(), result.body.end(), expected.begin());
    EXPECT_EQ(differs.first - result.body.begin(), static_cast<std::ptrdiff_t>(row.kept))
        << "the first byte that differs";
}

INSTANTIATE_TEST_SUITE_P(Http, BodyRules, testing::ValuesIn(test::kBodyRuleRows),
                         [](const testing::TestParamInfo<test::BodyRuleRow>& row) {
                             return std::string(row.param.name);
                         });

class ThroughProxy : public HttpAgainstService {
protected:
    void SetUp() override {
        HttpAgainstService::SetUp();
        ASSERT_TRUE(proxy.Start()) << proxy.Error().toStdString();
    }

    test::LoopbackProxy proxy;
};

TEST_F(ThroughProxy, PlainProxyCarriesTheRequest) {
    const test::ScopedEnvironment env(
        {{"http_proxy", proxy.Url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    auto client = CreateHttpClient({2000ms, 1s});
    const std::string url = CheckPassUrlFor("user", "secret");
    const PageResult result = client->Get(url);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(CutReply(result.body).rfind("finish:", 0), 0u) << result.body;
    EXPECT_EQ(proxy.Requests(),
              QByteArrayList{QByteArray::fromStdString("GET " + url + " HTTP/1.1")});
    EXPECT_EQ(service->Requests(QStringLiteral("checkpass")).size(), 1);
}

TEST_F(ThroughProxy, PlainProxyCannotReachTheService) {
    const test::ScopedEnvironment env(
        {{"http_proxy", proxy.Url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result =
        client->Get("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x");
    // The proxy's own error page is the reply, as a service's error page would be.
    EXPECT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(CutReply(result.body), "");
    EXPECT_EQ(proxy.Requests().size(), 1);
}

struct TunnelRow {
    const char* name;
    bool closedPort;  // else the target answers, but not in TLS
};

void PrintTo(const TunnelRow& row, std::ostream* os) { *os << row.name; }

class ThroughTunnel : public ThroughProxy, public testing::WithParamInterface<TunnelRow> {};

// The proxy's "200 Connection established" (or its 502) is not the service's reply: a service
// that cannot be had behind it falls back as it does without a proxy.
TEST_P(ThroughTunnel, UnreachableServiceFailsToOpen) {
    const test::ScopedEnvironment env(
        {{"https_proxy", proxy.Url()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    const std::string hostPort = GetParam().closedPort
                                     ? "127.0.0.1:" + std::to_string(test::ClosedPort())
                                     : service->HostPort();
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get("https://" + hostPort + "/login/rcheckpass.php?a=b");
    EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(proxy.Requests(),
              QByteArrayList{QByteArray::fromStdString("CONNECT " + hostPort + " HTTP/1.1")});
}

const TunnelRow kTunnelRows[] = {
    {"ProxyCannotConnect", true},
    {"ServiceSpeaksNoTls", false},
};

INSTANTIATE_TEST_SUITE_P(Http, ThroughTunnel, testing::ValuesIn(kTunnelRows),
                         [](const testing::TestParamInfo<TunnelRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(Http, ClosedPortFailsToOpen) {
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result =
        client->Get("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x");
    EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
}

TEST(Http, NonWebUrlsAreNotFetched) {
    auto client = CreateHttpClient();
    for (const char* url : {"file:///etc/passwd", "-K/etc/passwd", "ftp://127.0.0.1/", "dict://x",
                            "/login/rcheckpass.php"}) {
        SCOPED_TRACE(url);
        const PageResult result = client->Get(url);
        EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
        EXPECT_TRUE(result.body.empty());
    }
}

}  // namespace
}  // namespace qelv
