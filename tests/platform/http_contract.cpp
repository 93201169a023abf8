/*
 * Runs clients from CreateHttpClient against a test service and checks both ends: what the caller
 * gets back and what the service logged. A test queues a fault with PushReply where it needs one,
 * fetches a page, then compares status, body and elapsed time with its expectations or searches
 * the request log. The fault has to be queued before the fetch, because it is the answer to that
 * request. Tables of rows drive the parameterised tests, so a new case is usually just a new row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "core/login.h"
#include "core/md5.h"
#include "core/protocol.h"
#include "platform/backends.h"
#include "platform/http_contract.h"
#include "support/loopback_socket.h"

namespace qelv::test {

// Builds a complete, signed login address from fixed machine identifiers, so that only the user
// and password vary between tests. The configuration comes from the service itself, which lets the
// service verify the signature. One identifier contains a blank, so escaping is exercised even
// with a plain user name.
std::string HttpAgainstService::CheckPassUrlFor(const std::string& user,
                                                const std::string& password) const {
    CheckPassInput in;
    in.checkPassUrl = service.CheckPassUrl();
    in.user = user;
    in.password = password;
    in.pcId = "0123456789ABCDEF0123456789ABCDEF";
    in.pcType = "2";
    in.ids = {"PC-1", "BFEBFBFF000906EA", "WD-WX 123", "00-11-22-33-44-55"};
    return BuildCheckPassUrl(service.CreateConfig(), in);
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST_F(HttpAgainstService, CheckPassRequestIsAcceptedWithOnlyTheHostHeader) {
    // 张三 and a password with a blank, "%", "&" and "=" in GBK.
    const std::string user = "\xD5\xC5\xC8\xFD";
    // Left unescaped, the "&s=" in the password would begin another query parameter and the
    // service would decode a shorter password.
    const std::string password = "p a%s&s=\xC3\xDC";
    auto client = CreateHttpClient();
    const PageResult result = client->Get(CheckPassUrlFor(user, password));
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    // rfind with position 0 can match only at the start, so 0 means the reply begins with the
    // marker.
    EXPECT_EQ(CutReply(result.body).rfind("finish:", 0), 0u) << result.body;

    const std::string requests = service.Requests("checkpass");
    ASSERT_EQ(Count(requests, Kind("checkpass")), 1u) << requests;
    EXPECT_EQ(Count(requests, "\"valid\": true"), 1u) << requests;
    // The log shows the name as hex of its raw bytes, which proves that the GBK bytes arrived
    // without conversion to another encoding.
    EXPECT_EQ(Count(requests, "\"UserName\": \"d5c5c8fd\""), 1u) << requests;
    // The service keeps only the MD5 of the password it decoded.
    EXPECT_EQ(Count(requests, "\"password_md5\": \"" + Md5Hex(password) + "\""), 1u) << requests;
    // The pattern includes the closing brackets of the header list, so one extra header, such as a
    // user agent, would bring the count to 0.
    EXPECT_EQ(Count(requests, "\"headers\": [[\"Host\", \"" + service.HostPort() + "\"]],"), 1u)
        << requests;
}

TEST_F(HttpAgainstService, WrongSignatureIsRejectedByTheService) {
    std::string url = CheckPassUrlFor("user", "secret");
    // Changes exactly one character whatever the signature ends in: "0" becomes "1", and anything
    // else becomes "0".
    url.back() = url.back() == '0' ? '1' : '0';
    auto client = CreateHttpClient();
    const PageResult result = client->Get(url);
    // The refusal is in the page's text, not in the transport, so the fetch itself still succeeds.
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    const std::string requests = service.Requests("checkpass");
    ASSERT_EQ(Count(requests, Kind("checkpass")), 1u) << requests;
    EXPECT_EQ(Count(requests, "\"valid\": false"), 1u) << requests;
    EXPECT_NE(CutReply(result.body).rfind("finish:", 0), 0u);
}

// One queued fault per row, fetched with short time-outs. The row says whether the reply counts as
// opened, how many bytes are delivered and what CutReply makes of them.
TEST_P(Faults, AreReportedAsTheLoginExpects) {
    const FaultRow& row = GetParam();
    ASSERT_TRUE(service.PushReply(row.reply));
    auto client = CreateHttpClient({2000ms, 1s});
    const Clock::time_point start = Clock::now();
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, row.status);
    // A size of npos means that the row makes no claim about the length.
    if (row.size != std::string::npos) {
        EXPECT_EQ(result.body.size(), row.size);
    }
    EXPECT_EQ(result.body.find('\0'), std::string::npos);
    EXPECT_EQ(CutReply(result.body), row.cut);
    // A fault that waits lasts 6 s unless a time-out ends it.
    EXPECT_LT(Clock::now() - start, 4s);
}

// Two kinds of failure are kept apart here. When no reply could be opened, the row expects
// OpenFailed; when a reply was opened but its body was lost, it expects size 0 and leaves the
// status at the row's default. Fields not named in a row take the defaults of FaultRow.
const FaultRow kFaultRows[] = {
    {.name = "ErrorPage", .reply = R"({"fault": "error500"})"},
    {.name = "NoMarkers", .reply = R"({"fault": "no_markers"})"},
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
    // A body that does not arrive whole is a read that failed, and a failed read delivers
    // nothing: what arrived could be a command list cut short. The reply was opened all the same.
    {.name = "ClosedAfterTheWholeEnvelope", .reply = R"({"fault": "cut"})", .size = 0},
    {.name = "ResetAfterTheWholeEnvelope", .reply = R"({"fault": "reset"})", .size = 0},
    {.name = "ClosedInsideTheEnvelope", .reply = R"({"fault": "cut", "keep": 40})", .size = 0},
    {.name = "RedirectFollowed", .reply = R"({"fault": "redirect"})"},
    {.name = "RedirectToAFileIsNotFollowed",
     .reply = R"({"fault": "redirect", "location": "file:///etc/passwd"})",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
    {.name = "RedirectToAWindowsFileIsNotFollowed",
     .reply = R"({"fault": "redirect", "location": "file:///C:/Windows/win.ini"})",
     .status = PageResult::Status::OpenFailed,
     .size = 0},
};

// The row's name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Http, Faults, testing::ValuesIn(kFaultRows),
                         [](const testing::TestParamInfo<FaultRow>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(HttpAgainstService, RedirectLandsOnThePageItNames) {
    ASSERT_TRUE(service.PushReply(R"({"fault": "redirect"})"));
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    // A request logged for the help page shows that the client made a second request, rather than
    // handing back the redirect's own body.
    EXPECT_EQ(Count(service.Requests("help"), Kind("help")), 1u);
}

// The service sends its reply slowly, either in the headers or in the body. Data keeps arriving,
// so it takes a limit on the whole fetch to end it in time.
TEST_P(Trickle, EndsAtTheOverallLimit) {
    const TrickleRow& row = GetParam();
    ASSERT_TRUE(service.PushReply(R"({"fault": "trickle", "seconds": )" +
                                  std::to_string(row.seconds) + R"(, "head": )" +
                                  (row.inHead ? "true}" : "false}")));
    // The third value is the overall limit, taken from the row; the 5 s before it is longer than
    // the 1500 ms the rows allow, so it cannot be what ends the fetch.
    auto client = CreateHttpClient({2000ms, 5s, row.total});
    const Clock::time_point start = Clock::now();
    const PageResult result = client->Get(CheckPassUrlFor("user", "secret"));
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(CutReply(result.body), row.cut);
    if (row.size != std::string::npos) {
        EXPECT_EQ(result.body.size(), row.size);
    }
    if (row.status == PageResult::Status::OpenFailed) {
        EXPECT_TRUE(result.body.empty());
    }
    // Timed only where the limit is shorter than the trickle. The fetch must then return more than
    // 2 s before the service would have finished, which leaves slack for a slow machine.
    if (row.total < std::chrono::seconds(row.seconds)) {
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(row.seconds) - 2s);
    }
}

const TrickleRow kTrickleRows[] = {
    {.name = "InHeadersCannotBeOpened",
     .inHead = true,
     .total = 1500ms,
     .status = PageResult::Status::OpenFailed},
    // Opened, but the overall limit cut the body short: the read delivers nothing.
    {.name = "InBodyPastTheLimitReadsNothing", .total = 1500ms, .size = 0},
};

INSTANTIATE_TEST_SUITE_P(Http, Trickle, testing::ValuesIn(kTrickleRows),
                         [](const testing::TestParamInfo<TrickleRow>& row) {
                             return std::string(row.param.name);
                         });

// Addresses whose bytes a fetch must send alike whatever the system: control bytes and blanks as
// %XX, high bytes in the path as %xx, a backslash as "/" in the path and as %5C in the query,
// every other byte as it stands.
struct AddressRow {
    const char* name;
    // A std::string because the "Nul" row holds a zero byte, at which a plain C string would end.
    // `sent` can stay a C string, since that byte is expected as %00.
    std::string target;  // after the report path
    const char* sent;    // as the service received it
};

// GoogleTest calls this to show the parameter in its output; the name is more readable than a dump
// of the row's bytes.
void PrintTo(const AddressRow& row, std::ostream* os) { *os << row.name; }

class AddressBytes : public HttpAgainstService, public testing::WithParamInterface<AddressRow> {};

// curl refuses such an address as malformed; the fetch writes the bytes as %XX and asks.
TEST_P(AddressBytes, AreEscapedSoTheRequestIsMade) {
    auto client = CreateHttpClient({2000ms, 1s});
    const PageResult result = client->Get(service.BaseUrl() + "/login/report" + GetParam().target);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(result.body, "OK");
    const std::string sent = std::string("/login/report") + GetParam().sent;
    // Splits the expected address at its first "?", since the log lists path and query separately.
    // A new row therefore needs a "?" in `sent`.
    const std::size_t question = sent.find('?');
    const std::string requests = service.Requests("report");
    ASSERT_EQ(Count(requests, Kind("report")), 1u) << requests;
    EXPECT_EQ(Count(requests, "\"path\": " + JsonBytes(sent.substr(0, question)) +
                                  ", \"query\": " + JsonBytes(sent.substr(question + 1))),
              1u)
        << requests;
    // No header line made of the URL's bytes.
    EXPECT_EQ(requests.find("[\"X-Injected\""), std::string::npos) << requests;
}

using namespace std::string_literals;

// Existing escapes must not be escaped again: "%41+" arrives as "%41+", not as "%2541+". The stray
// lead byte rows check that a lone \xD5 does not swallow the "&" or "?" after it, which would
// merge two parameters or lose the start of the query.
const AddressRow kAddressRows[] = {
    {"BlankInQuery", "?pcid=a b", "?pcid=a%20b"},
    {"BlankInPath", "/a b?pcid=x", "/a%20b?pcid=x"},
    {"TabAndDelete", "?pcid=\t\x7f", "?pcid=%09%7F"},
    {"Nul", "?pcid=a\0b"s, "?pcid=a%00b"},
    {"OtherBytesAsTheyStand", "?pcid=%41+\xD5\xC5", "?pcid=%41+\xD5\xC5"},
    // 页面 and 张 in GBK.
    {"GbkInPath", "/\xD2\xB3\xC3\xE6?pcid=x", "/%d2%b3%c3%e6?pcid=x"},
    {"GbkInQuery", "?name=\xD5\xC5&pcid=x", "?name=\xD5\xC5&pcid=x"},
    {"LineBreakMakesNoHeader", "?pcid=a\r\nX-Injected: 1", "?pcid=a%0D%0AX-Injected:%201"},
    {"StrayLeadByteKeepsTheNextByte", "?a=\xD5&pcid=x", "?a=\xD5&pcid=x"},
    {"StrayLeadByteAtTheEnd", "/x\xD5?pcid=\xC3", "/x%d5?pcid=\xC3"},
    {"BackslashInPathIsSlash", "/a\\b\\?pcid=x", "/a/b/?pcid=x"},
    {"BackslashInQueryIsEscaped", "?pcid=a\\b", "?pcid=a%5Cb"},
};

INSTANTIATE_TEST_SUITE_P(Http, AddressBytes, testing::ValuesIn(kAddressRows),
                         [](const testing::TestParamInfo<AddressRow>& row) {
                             return std::string(row.param.name);
                         });

// Where user information may come from: the address fetched, or a redirect's Location.
struct CredentialRow {
    const char* name;
    bool inRedirect = false;
};

void PrintTo(const CredentialRow& row, std::ostream* os) { *os << row.name; }

class Credentials : public HttpAgainstService, public testing::WithParamInterface<CredentialRow> {};

// User information in an address is dropped: no credential travels that the user did not type.
TEST_P(Credentials, AreNeverSent) {
    // Both rows end at this page, so the same log check serves the direct fetch and the redirect.
    const std::string help = "http://user:secret@" + service.HostPort() + "/service/help.php";
    std::string url = help;
    if (GetParam().inRedirect) {
        // Here the first address carries no user information; it reaches the client only through
        // the Location header.
        ASSERT_TRUE(service.PushReply(R"({"fault": "redirect", "location": ")" + help + R"("})"));
        url = CheckPassUrlFor("user", "secret");
    }
    auto client = CreateHttpClient({2000ms, 1s});
    ASSERT_EQ(client->Get(url).status, PageResult::Status::Ok);
    const std::string requests = service.Requests("help");
    ASSERT_EQ(Count(requests, Kind("help")), 1u) << service.Requests();
    EXPECT_EQ(Count(requests, "\"headers\": [[\"Host\", \"" + service.HostPort() + "\"]],"), 1u)
        << requests;
    EXPECT_EQ(requests.find("Authorization"), std::string::npos) << requests;
}

const CredentialRow kCredentialRows[] = {
    {.name = "InTheAddress"},
    {.name = "InARedirect", .inRedirect = true},
};

INSTANTIATE_TEST_SUITE_P(Http, Credentials, testing::ValuesIn(kCredentialRows),
                         [](const testing::TestParamInfo<CredentialRow>& row) {
                             return std::string(row.param.name);
                         });

// A body of `size` bytes from the service's "bytes" fault (byte i is (i + 1) % 256, so byte 255 is
// the first NUL), fetched under a rule; the login's GET where `login` is set.
struct BodyRuleRow {
    const char* name;
    std::size_t size;
    // Unused where `login` is set, because Get takes no rule from the caller.
    BodyRule rule{};
    bool login = false;
    std::size_t kept;  // the first `kept` bytes arrive
    bool cut;
};

void PrintTo(const BodyRuleRow& row, std::ostream* os) { *os << row.name; }

class BodyRules : public HttpAgainstService, public testing::WithParamInterface<BodyRuleRow> {};

// Checks the bytes as well as the length, so a body with a lost, repeated or changed piece fails
// even when its size is right.
TEST_P(BodyRules, KeepTheBytesTheRuleAllows) {
    const BodyRuleRow& row = GetParam();
    ASSERT_TRUE(
        service.PushReply(R"({"fault": "bytes", "size": )" + std::to_string(row.size) + "}"));
    auto client = CreateHttpClient({2000ms, 1s});
    const std::string url = CheckPassUrlFor("user", "secret");
    const PageResult result = row.login ? client->Get(url) : client->Fetch(url, row.rule);
    ASSERT_EQ(result.status, PageResult::Status::Ok);
    EXPECT_EQ(result.cut, row.cut);
    // Has to be an ASSERT: the mismatch below walks both strings by the length of the first and
    // would read past the end of a shorter one.
    ASSERT_EQ(result.body.size(), row.kept);
    std::string expected(row.kept, '\0');
    // Rebuilds the service's pattern: index 0 holds 1, index 254 holds 255 and index 255 holds 0,
    // after which it repeats.
    for (std::size_t i = 0; i < row.kept; ++i) expected[i] = static_cast<char>((i + 1) % 256);
    // Reports only the position of the first difference; comparing the strings directly would
    // print up to 200000 bytes on failure.
    const auto differs = std::mismatch(result.body.begin(), result.body.end(), expected.begin());
    EXPECT_EQ(differs.first - result.body.begin(), static_cast<std::ptrdiff_t>(row.kept))
        << "the first byte that differs";
}

// A body of exactly the maximum counts as cut: 100000 bytes under a maximum of 100000 give `cut`
// true although nothing is missing. A false `cut` thus means the body stayed below the maximum.
// For the login's GET, the first NUL at index 255 leaves 255 bytes.
const BodyRuleRow kBodyRuleRows[] = {
    {.name = "WholeWithItsNulBytes",
     .size = 200000,
     .rule = {.maxBytes = 300000, .cutAtNul = false},
     .kept = 200000,
     .cut = false},
    {.name = "StopsAtTheMaximum",
     .size = 200000,
     .rule = {.maxBytes = 100000, .cutAtNul = false},
     .kept = 100000,
     .cut = true},
    {.name = "ExactlyTheMaximumReachesIt",
     .size = 100000,
     .rule = {.maxBytes = 100000, .cutAtNul = false},
     .kept = 100000,
     .cut = true},
    {.name = "LoginGetCutsAtTheFirstNul", .size = 200000, .login = true, .kept = 255, .cut = true},
};

INSTANTIATE_TEST_SUITE_P(Http, BodyRules, testing::ValuesIn(kBodyRuleRows),
                         [](const testing::TestParamInfo<BodyRuleRow>& row) {
                             return std::string(row.param.name);
                         });

// A refused connection must be reported as soon as it is refused, with a system or library error
// code for the caller, and not only when a time-out runs out.
TEST(Http, ClosedPortFailsAtOnce) {
    auto client = CreateHttpClient({2000ms, 1s});
    const Clock::time_point start = Clock::now();
    const PageResult result =
        client->Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
    EXPECT_NE(result.error, 0);
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(Http, NonWebUrlsAreNotFetched) {
    auto client = CreateHttpClient();
    // Covers local files, other schemes, a Windows path and an address with no host.
    // "-K/etc/passwd" looks like a curl command-line option that names a configuration file, so it
    // must be refused before it could be taken for one.
    for (const char* url :
         {"file:///etc/passwd", "file:///C:/Windows/win.ini", "-K/etc/passwd", "ftp://127.0.0.1/",
          "dict://x", "C:\\Windows", "res://shdoclc.dll/", "/login/rcheckpass.php"}) {
        SCOPED_TRACE(url);
        const PageResult result = client->Get(url);
        EXPECT_EQ(result.status, PageResult::Status::OpenFailed);
        EXPECT_TRUE(result.body.empty());
    }
}

}  // namespace
}  // namespace qelv::test
