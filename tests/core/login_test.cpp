/*
 * Runs the login and its page helpers against a FakeLoginHost, which supplies credentials, probe
 * values and page replies and writes down what happens in one log. LoginExecute reads the two
 * credentials, asks the probes, sends one GET to the check-pass address and then acts on the
 * reply, either showing it or running its commands. Since requests, notices, opened pages and the
 * close share that log, comparing it checks the order of steps too. The later tests cover the
 * choice of station host and which addresses count as web pages.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/login.h"
#include "core/login_messages.h"
#include "core/page_fetch.h"
#include "core/pages.h"
#include "fakes/fake_login_window.h"

namespace qelv {
namespace {

using test::FakeLoginHost;

// The reply proper is what stands between these two marks. They must be defined above kLoginRows,
// which is built from them at start-up in the order of definition.
const std::string kEnvelopeBegin = "<!-----begin----->";
const std::string kEnvelopeEnd = "<!-----end----->";

// Gives the line the fake host logs when a message is shown.
std::string Notice(std::string_view text) { return "notice:" + std::string(text); }

// The defaults describe a user who can log in, so a row sets just what goes wrong. A user or
// password of nullopt stands for input that cannot be sent, which is a different case from blank
// input and has its own message.
struct LoginRow {
    const char* name;
    std::optional<std::string> user = "u";
    std::optional<std::string> pass = "p";
    std::vector<PageResult> pages{};
    std::vector<std::string> expected{};  // the log without the GET line
    bool sends = true;
};

void PrintTo(const LoginRow& row, std::ostream* out) { *out << row.name; }

class LoginTable : public testing::TestWithParam<LoginRow> {};

TEST_P(LoginTable, ShowsWhatTheReplyCalls) {
    const LoginRow& row = GetParam();
    FakeLoginHost host;
    host.user = row.user;
    host.pass = row.pass;
    host.http.replies = row.pages;
    LoginExecute(host.Session());
    // Counts the requests apart from the log, because a login that stops at the credentials must
    // not reach the network at all.
    EXPECT_EQ(host.http.Asked().size(), row.sends ? 1u : 0u);
    std::vector<std::string> log;
    for (const std::string& line : host.log) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The request line carries the long query, which another test compares.
        if (line.rfind("get:", 0) != 0) log.push_back(line);
    }
    EXPECT_EQ(log, row.expected);
}

PageResult Page(const std::string& body) { return {PageResult::Status::Ok, body, 0}; }
PageResult Wrapped(const std::string& reply) { return Page(kEnvelopeBegin + reply + kEnvelopeEnd); }

// The prefix "finish:" must match byte for byte at the very start of the reply; with a blank
// before it or a capital F the whole reply is shown as a message and no command runs. A blank
// reply, a page without marks and a page with no end mark all count as a network error, so a
// command cut off in transit is not run. A page without marks that starts with "Error" is shown as
// it is. If no session could be made, the notice ends in the error number, here 12.
const LoginRow kLoginRows[] = {
    {.name = "BlankUser", .user = " \t", .expected = {Notice(kFillInMessage)}, .sends = false},
    {.name = "BlankPassword",
     .pass = "\r\n ",
     .expected = {Notice(kFillInMessage)},
     .sends = false},
    {.name = "UnsendableUser",
     .user = std::nullopt,
     .expected = {Notice(kUnsendableCredentialsMessage)},
     .sends = false},
    {.name = "UnsendablePassword",
     .pass = std::nullopt,
     .expected = {Notice(kUnsendableCredentialsMessage)},
     .sends = false},
    {.name = "JustFinishDoesNothing", .pages = {Wrapped("finish:")}},
    {.name = "FinishRunsCommands",
     .pages = {Wrapped("finish:info=hi")},
     .expected = {Notice("hi")}},
    {.name = "BlankBeforeFinishIsShown",
     .pages = {Wrapped(" finish:info=hi")},
     .expected = {Notice(" finish:info=hi")}},
    {.name = "OtherCaseFinishIsShown",
     .pages = {Wrapped("Finish:info=hi")},
     .expected = {Notice("Finish:info=hi")}},
    {.name = "MessageIsShown",
     .pages = {Wrapped("bad password")},
     .expected = {Notice("bad password")}},
    {.name = "BlankReplyIsNetworkError",
     .pages = {Wrapped(" \r\n")},
     .expected = {Notice(kNetworkErrorMessage)}},
    {.name = "NoMarkersIsNetworkError",
     .pages = {Page("<html>500</html>")},
     .expected = {Notice(kNetworkErrorMessage)}},
    {.name = "EmptyPageIsNetworkError",
     .pages = {Page("")},
     .expected = {Notice(kNetworkErrorMessage)}},
    {.name = "ErrorTextPassesThrough",
     .pages = {Page("Error 42 down")},
     .expected = {Notice("Error 42 down")}},
    {.name = "CutShortPageIsNetworkError",
     .pages = {Page(kEnvelopeBegin + "finish:info=x")},
     .expected = {Notice(kNetworkErrorMessage)}},
    {.name = "NoSessionShowsErrorNumber",
     .pages = {{PageResult::Status::SessionFailed, "", 12}},
     .expected = {Notice("Error (Open Connection) : 12")}},
};

INSTANTIATE_TEST_SUITE_P(Login, LoginTable, testing::ValuesIn(kLoginRows),
                         [](const testing::TestParamInfo<LoginRow>& row) {
                             return std::string(row.param.name);
                         });

// The blanks, tab and line feed around the credentials must not reach the query.
TEST(Login, SendsTrimmedCredentialsAndReadsProbesEveryTime) {
    FakeLoginHost host;
    host.user = "  user ";
    host.pass = "\tsecret\n";
    host.logProbes = true;
    host.http.replies = {Wrapped("ok")};
    LoginExecute(host.Session());
    ASSERT_EQ(host.http.Asked().size(), 1u);
    // Compares the address up to "Sign=" and leaves the value after it open. Parameters are
    // checked in this exact order.
    EXPECT_EQ(host.http.Asked()[0].rfind(
                  "http://main.test/login/rcheckpass.php?UserName=user&PassWord=secret&"
                  "PcId=0123456789ABCDEF0123456789ABCDEF&PcName=PC&cpuId=CPU&hdId=DISK&"
                  "netId=00-11-22-33-44-55&Ver=2.62&PcType=2&Sign=",
                  0),
              0u)
        << host.http.Asked()[0];
    // The four probes come first in the log, so they have all been read before the request is
    // sent.
    EXPECT_EQ(std::vector<std::string>(host.log.begin(), host.log.begin() + 4),
              (std::vector<std::string>{"probe:GetPcName", "probe:GetCpuId", "probe:GetDiskId",
                                        "probe:GetNetId"}));
}

// The address is looked at after the probes, so an empty one still costs the four calls before the
// notice appears.
TEST(Login, NoCheckPassAddressStillRunsTheProbesAndSendsNothing) {
    FakeLoginHost host;
    host.state.checkPassUrl.clear();
    host.logProbes = true;
    LoginExecute(host.Session());
    EXPECT_TRUE(host.http.Asked().empty());
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"probe:GetPcName", "probe:GetCpuId", "probe:GetDiskId",
                                        "probe:GetNetId", Notice(kNoCheckPassUrlMessage)}));
}

// A service that cannot be opened is handled differently from a session that cannot be made: the
// fallback login page is opened in the browser and the client closes. The notice comes last, after
// the close. The first log entry is the request itself.
TEST(Login, UnreachableServiceOpensFallbackClosesThenShowsNetworkError) {
    FakeLoginHost host;
    host.user = " user ";
    host.http.replies = {{PageResult::Status::OpenFailed, "", 7}};
    LoginExecute(host.Session());
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[1].rfind("open:http://main.test/login/rlogins.php?", 0), 0u);
    EXPECT_EQ(host.log[2], "close");
    EXPECT_EQ(host.log[3], Notice(kNetworkErrorMessage));
}

// With closeSaves off, closing ends in SilentAbort, which leaves LoginExecute at once. The log
// stops at "close", one entry short of the test above, because the network error notice is never
// reached.
TEST(Login, FallBackThatCannotSaveEndsTheLoginThere) {
    FakeLoginHost host;
    host.closeSaves = false;
    host.http.replies = {{PageResult::Status::OpenFailed, "", 7}};
    EXPECT_THROW(LoginExecute(host.Session()), SilentAbort);
    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[1].rfind("open:http://main.test/login/rlogins.php?", 0), 0u);
    EXPECT_EQ(host.log[2], "close");
}

// A refused address is not treated like an unreachable service: the fallback page stays closed.
// The refusal has its own notice, and the login then ends with the network error as it does for an
// empty page.
TEST(Login, RefusedCheckPassAddressSendsNothingAndOpensNothing) {
    FakeLoginHost host;
    host.state.checkPassUrl = "file:///etc/passwd";
    LoginExecute(host.Session());
    EXPECT_TRUE(host.http.Asked().empty());
    EXPECT_TRUE(host.opened.empty());
    ASSERT_EQ(host.log.size(), 2u);
    // The notice names the address but never the query, which holds the password.
    EXPECT_EQ(host.log[0], Notice(std::string(kRefusedUrlMessage) + "file:///etc/passwd"));
    EXPECT_EQ(host.log[1], Notice(kNetworkErrorMessage));
}

TEST(FetchPage, CutsAtTheFirstNulByte) {
    FakeLoginHost host;
    // The length 7 carries the zero byte and the text behind it into the reply; without it there
    // would be nothing to cut.
    host.http.replies = {Page(std::string("abc\0def", 7))};
    EXPECT_EQ(FetchPage(host.Session(), "http://main.test/x"), "abc");
}

struct StationRow {
    const char* name;
    int siteIndex = 1;
    const char* url;
    const char* expected;
};

void PrintTo(const StationRow& row, std::ostream* out) { *out << row.name; }

class StationUrlTable : public testing::TestWithParam<StationRow> {};

// The main host's name is replaced as plain text by that of the station chosen in siteIndex.
TEST_P(StationUrlTable, PutsInTheChosenHost) {
    FakeLoginHost host;
    host.state.siteIndex = GetParam().siteIndex;
    EXPECT_EQ(StationUrl(GetParam().url, host.state, host.config), GetParam().expected);
}

const StationRow kStationRows[] = {
    {.name = "MainSiteUnchanged",
     .siteIndex = 0,
     .url = "http://main.test/service/help.php",
     .expected = "http://main.test/service/help.php"},
    {.name = "Mirror2",
     .siteIndex = 2,
     .url = "http://main.test/service/help.php",
     .expected = "http://net.test/service/help.php"},
    {.name = "Mirror3",
     .siteIndex = 3,
     .url = "http://main.test/a",
     .expected = "http://tie.test/a"},
    {.name = "OtherSiteUnchanged", .url = "http://other.test/a", .expected = "http://other.test/a"},
    {.name = "OtherCaseNotReplaced", .url = "http://MAIN.test/a", .expected = "http://MAIN.test/a"},
    {.name = "EveryOccurrence",
     .url = "http://main.test/a?r=main.test",
     .expected = "http://tel.test/a?r=tel.test"},
    {.name = "EmptyHostLeavesUrl",
     .siteIndex = 4,
     .url = "http://main.test/a",
     .expected = "http://main.test/a"},
};

INSTANTIATE_TEST_SUITE_P(Pages, StationUrlTable, testing::ValuesIn(kStationRows),
                         [](const testing::TestParamInfo<StationRow>& row) {
                             return std::string(row.param.name);
                         });

struct UrlRow {
    const char* name;
    const char* url;
    bool web;
};

void PrintTo(const UrlRow& row, std::ostream* out) { *out << row.name; }

class WebUrlTable : public testing::TestWithParam<UrlRow> {};

TEST_P(WebUrlTable, OnlyAbsoluteHttpAndHttps) {
    EXPECT_EQ(IsWebUrl(GetParam().url), GetParam().web);
}

const UrlRow kUrlRows[] = {
    {"Http", "http://a.test/x", true},
    {"Https", "https://a.test", true},
    {"UpperCaseScheme", "HTTP://a.test/", true},
    {"WithPort", "http://127.0.0.1:18080/login", true},
    {"File", "file:///etc/passwd", false},
    {"BrowserOption", "--new-window", false},
    {"DashThenUrl", "-http://a.test/", false},
    {"Relative", "/login/rlogins.php", false},
    {"Ftp", "ftp://a.test/", false},
    {"Javascript", "javascript:alert(1)", false},
    {"NoHost", "http:///path", false},
    {"OnlyPort", "http://:80/", false},
    {"Empty", "", false},
    {"LeadingBlank", " http://a.test/", false},
};

INSTANTIATE_TEST_SUITE_P(Pages, WebUrlTable, testing::ValuesIn(kUrlRows),
                         [](const testing::TestParamInfo<UrlRow>& row) {
                             return std::string(row.param.name);
                         });

// A refused address gives no value, and the notice has already been shown by then, so a caller has
// nothing more to report.
TEST(PageTarget, RefusesNonWebUrlWithNotice) {
    FakeLoginHost host;
    EXPECT_FALSE(PageTarget(host.config, host.state, host, "--help").has_value());
    EXPECT_EQ(host.log, (std::vector<std::string>{Notice(RefusedUrlNotice("--help"))}));
}

TEST(PageTarget, GivesTheStationUrl) {
    FakeLoginHost host;
    host.state.siteIndex = 1;
    // The result already names the chosen station, tel.test for index 1, and success shows no
    // notice.
    EXPECT_EQ(PageTarget(host.config, host.state, host, "http://main.test/x"), "http://tel.test/x");
    EXPECT_TRUE(host.log.empty());
}

}  // namespace
}  // namespace qelv
