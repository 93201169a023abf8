#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "core/login.h"
#include "core/protocol.h"
#include "platform/http_client.h"
#include "reference_service_client.h"
#include "support/address_rows.h"
#include "support/fetch_rows.h"

namespace qelv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class HttpAgainstService : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.Connect()) << service.Error(); }

    std::string CheckPassUrlFor(const std::string& user, const std::string& password) const {
        CheckPassInput in;
        in.checkPassUrl = service.CheckPassUrl();
        in.user = user;
        in.password = password;
        in.pcId = "0123456789ABCDEF0123456789ABCDEF";
        in.pcType = "2";
        in.ids = {"PC-1", "BFEBFBFF000906EA", "WD-WX 123", "00-11-22-33-44-55"};
        return BuildCheckPassUrl(service.CreateConfig(), in);
    }

    test::ReferenceServiceClient service;
};

TEST_F(HttpAgainstService, CheckPassRequestIsAnsweredAndAcceptedWithOnlyTheHostHeader) {
    // 张三 and a password with a blank, "%", "&" and "=" in GBK.
    const std::string user = "\xD5\xC5\xC8\xFD";
    auto client = CreateHttpClient();
    const PageResult result = client->Get(CheckPassUrlFor(user, "p a%s&s=\xC3\xDC"));
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(CutReply(result.body).rfind("finish:", 0), 0u) << result.body;
    const std::string requests = service.Get("/control/requests");
    EXPECT_NE(requests.find("\"kind\": \"checkpass\""), std::string::npos) << requests;
    EXPECT_NE(requests.find("\"valid\": true"), std::string::npos) << requests;
    EXPECT_EQ(requests.find("\"valid\": false"), std::string::npos) << requests;
    // Only the Host header travels, as on Linux.
    EXPECT_NE(requests.find("\"headers\": [[\"Host\", \"127.0.0.1:"), std::string::npos)
        << requests;
    EXPECT_EQ(requests.find("User-Agent"), std::string::npos) << requests;
    EXPECT_EQ(requests.find("Pragma"), std::string::npos) << requests;
}

struct FaultRow {
    const char* name;
    const char* reply;  // JSON for the service
    PageResult::Status status = PageResult::Status::Ok;
    std::size_t size = std::string::npos;  // of the body; npos: not checked
    const char* cut = "";                  // CutReply of the body
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

class Faults : public HttpAgainstService, public testing::WithParamInterface<FaultRow> {};

TEST_P(Faults, AreReportedAsTheLoginExpects) {
    const FaultRow& row = GetParam();
    ASSERT_TRUE(service.PushReply(row.reply));
    auto client = CreateHttpClient({2000ms, 1s});
    const Clock::time_point start = Clock::now();
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, row.status);
    if (row.size != std::string::npos) {
        EXPECT_EQ(result.body.size(), row.size);
    }
    EXPECT_EQ(result.body.find('\0'), std::string::npos);
    EXPECT_EQ(CutReply(result.body), row.cut);
    // Every fault here lasts 5 s or more unless a limit ends it.
    EXPECT_LT(Clock::now() - start, 4s);
}

const FaultRow kFaultRows[] = {
    {.name = "ErrorPage", .reply = R"({"fault": "error500"})"},
    {.name = "ErrorTextPassesThrough",
     .reply = R"({"fault": "error_text"})",
     .cut = "Error 1001: the service is closed for maintenance"},
    {.name = "BigPageCutAt90000", .reply = R"({"fault": "big"})", .size = HttpClient::kMaxBody},
    {.name = "NulByteCutsThePage", .reply = R"({"fault": "nul"})", .size = 36},
    {.name = "EmptyReply", .reply = R"({"fault": "empty"})", .size = 0},
    {.name = "DroppedConnection",
     .reply = R"({"fault": "drop"})",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
    {.name = "StallBeforeReplyEndsAtTheTimeOut",
     .reply = R"({"fault": "stall", "seconds": 6})",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
    {.name = "StallAfterTheHeadersEndsAtTheTimeOut",
     .reply = R"({"fault": "stall_body", "seconds": 6})",
     .size = 0},
    {.name = "RedirectFollowed", .reply = R"({"fault": "redirect"})"},
    {.name = "RedirectToAFileIsNotFollowed",
     .reply = R"({"fault": "redirect", "location": "file:///C:/Windows/win.ini"})",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
};

INSTANTIATE_TEST_SUITE_P(Http, Faults, testing::ValuesIn(kFaultRows),
                         [](const testing::TestParamInfo<FaultRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(HttpAgainstService, RedirectLandsOnThePageItNames) {
    ASSERT_TRUE(service.PushReply(R"({"fault": "redirect"})"));
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_NE(service.Get("/control/requests").find("\"kind\": \"help\""), std::string::npos);
}

struct TrickleRow {
    const char* name;
    bool inHead;
    PageResult::Status status;
};

void PrintTo(const TrickleRow& row, std::ostream* out) { *out << row.name; }

class Trickle : public HttpAgainstService, public testing::WithParamInterface<TrickleRow> {};

// A byte every 0.1 s for 6 s never trips the stall time-out, so only the overall limit ends it.
TEST_P(Trickle, EndsAtTheOverallLimit) {
    const TrickleRow& row = GetParam();
    ASSERT_TRUE(service.PushReply(std::string(R"({"fault": "trickle", "seconds": 6, "head": )") +
                                  (row.inHead ? "true}" : "false}")));
    auto client = CreateHttpClient({2000ms, 5s, 1500ms});
    const Clock::time_point start = Clock::now();
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, row.status);
    EXPECT_TRUE(result.body.empty());
    EXPECT_LT(Clock::now() - start, 4s);
}

const TrickleRow kTrickleRows[] = {
    {"InHeadersCannotBeOpened", true, PageResult::Status::OpenFailed},
    {"InBodyReadsNothing", false, PageResult::Status::Ok},
};

INSTANTIATE_TEST_SUITE_P(Http, Trickle, testing::ValuesIn(kTrickleRows),
                         [](const testing::TestParamInfo<TrickleRow>& row) {
                             return std::string(row.param.name);
                         });

// A text of the service's record as its JSON holds it: the service reads the request line as
// Latin-1, and writes every character past ASCII in UTF-8.
std::string JsonOfLatin1(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

class AddressBytes : public HttpAgainstService,
                     public testing::WithParamInterface<test::AddressRow> {};

TEST_P(AddressBytes, ReachTheServiceAsTheLinuxFetchSendsThem) {
    ASSERT_TRUE(service.Reset());
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(service.BaseUrl() + "/login/report" + GetParam().target);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(result.body, "OK");
    const std::string sent = std::string("/login/report") + GetParam().sent;
    const std::size_t question = sent.find('?');
    const std::string record = "\"path\": \"" + JsonOfLatin1(sent.substr(0, question)) +
                               "\", \"query\": \"" + JsonOfLatin1(sent.substr(question + 1)) + "\"";
    const std::string requests = service.Get("/control/requests");
    EXPECT_NE(requests.find(record), std::string::npos) << requests;
    // No header line made of the URL's bytes.
    EXPECT_EQ(requests.find("[\"X-Injected\""), std::string::npos) << requests;
}

INSTANTIATE_TEST_SUITE_P(Http, AddressBytes, testing::ValuesIn(test::kAddressRows),
                         [](const testing::TestParamInfo<test::AddressRow>& row) {
                             return std::string(row.param.name);
                         });

class Credentials : public HttpAgainstService,
                    public testing::WithParamInterface<test::CredentialRow> {};

// User information in an address is dropped: no credential travels that the user did not type.
TEST_P(Credentials, AreNeverSent) {
    const std::string hostPort = "127.0.0.1:" + std::to_string(service.Port());
    const std::string help = "http://user:secret@" + hostPort + "/service/help.php";
    std::string url = help;
    if (GetParam().inRedirect) {
        ASSERT_TRUE(service.PushReply(R"({"fault": "redirect", "location": ")" + help + R"("})"));
        url = CheckPassUrlFor("user", "secret");
    }
    auto client = CreateHttpClient({2000ms, 1s});
    ASSERT_EQ(client->Get(url).status, PageResult::Status::Ok);
    const std::string requests = service.Get("/control/requests");
    const std::size_t record = requests.find("\"kind\": \"help\"");
    ASSERT_NE(record, std::string::npos) << requests;
    const std::string headers = "\"headers\": [[\"Host\", \"" + hostPort + "\"]],";
    EXPECT_EQ(requests.compare(requests.find("\"headers\": ", record), headers.size(), headers), 0)
        << requests;
    EXPECT_EQ(requests.find("Authorization"), std::string::npos) << requests;
}

INSTANTIATE_TEST_SUITE_P(Http, Credentials, testing::ValuesIn(test::kCredentialRows),
                         [](const testing::TestParamInfo<test::CredentialRow>& row) {
                             return std::string(row.param.name);
                         });

class BodyRules : public HttpAgainstService,
                  public testing::WithParamInterface<test::BodyRuleRow> {};

TEST_P(BodyRules, KeepTheBytesTheRuleAllows) {
    const test::BodyRuleRow& row = GetParam();
    ASSERT_TRUE(
        service.PushReply(R"({"fault": "bytes", "size": )" + std::to_string(row.size) + "}"));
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

TEST(Http, ClosedPortFailsAtOnce) {
    auto client = CreateHttpClient({2000ms, 1s});
    const Clock::time_point start = Clock::now();
    const PageResult result =
        client->Get("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x");
    EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
    EXPECT_NE(result.error, 0);
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(Http, NonWebUrlsAreNotFetched) {
    auto client = CreateHttpClient();
    for (const char* url : {"file:///C:/Windows/win.ini", "ftp://127.0.0.1/", "C:\\Windows",
                            "/login/rcheckpass.php", "res://shdoclc.dll/"}) {
        SCOPED_TRACE(url);
        const PageResult result = client->Get(url);
        EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
        EXPECT_TRUE(result.body.empty());
    }
}

}  // namespace
}  // namespace qelv
