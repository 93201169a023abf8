/*
 * Runs RunCommands on lists of comma-separated items against a fake login host, then reads the
 * host's log and state to see which items acted, in what order, and whether a SilentAbort ended
 * the list. A table covers splitting, name matching and stopping, with one list and one expected
 * log per row. The separate tests cover what needs more than a log comparison: fields changed in
 * the host's state, the decoded query of a login URL, and the fallback after a failed report. Each
 * test builds its own host, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/PublicFunc.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/login.h"
#include "core/login_messages.h"
#include "core/page_fetch.h"
#include "fakes/fake_login_window.h"

namespace qelv {
namespace {

using test::FakeLoginHost;

// The query bytes of a browser-login URL: what follows its base, padding put back.
std::string LoginQuery(const std::string& url, const std::string& base) {
    // A mismatch is recorded but does not stop the helper, so the decoded text means nothing after
    // a failure here. A URL shorter than the base makes substr throw.
    EXPECT_EQ(url.compare(0, base.size(), base), 0) << url;
    // Base64 decodes in groups of four characters: 22 characters get two '=' to reach 24, while an
    // empty rest stays empty.
    std::string text = url.substr(base.size());
    while (text.size() % 4 != 0) text.push_back('=');
    return Base64Decode(text);
}

// The defaults describe a list that does nothing and ends normally, so a row names only what
// differs. A row without a log therefore asserts that nothing was shown, opened, fetched or
// closed.
struct CommandRow {
    const char* name;
    const char* list = "";
    std::vector<std::string> log{};  // expected, in order
    bool aborts = false;
    bool closeSaves = true;
};

// GoogleTest finds this overload by argument type and prints the row's name in failures instead of
// its raw bytes.
void PrintTo(const CommandRow& row, std::ostream* out) { *out << row.name; }

class RunCommandsTable : public testing::TestWithParam<CommandRow> {};

TEST_P(RunCommandsTable, CarriesOutItemsInOrder) {
    const CommandRow& row = GetParam();
    FakeLoginHost host;
    host.closeSaves = row.closeSaves;
    if (row.aborts) {
        EXPECT_THROW(RunCommands(host.Session(), row.list), SilentAbort);
    } else {
        EXPECT_NO_THROW(RunCommands(host.Session(), row.list));
    }
    // Compared after an abort too: the items before the stop must have left their entries, and
    // those behind it none.
    EXPECT_EQ(host.log, row.log);
}

// Blanks and commas both end an item unless it is quoted: "info=a b" becomes "info=a" and "b", and
// "b" has no '=' and is skipped. Names match in exact case, and the value runs from the first '='
// to the end of the item, so "info=1=2" shows "1=2". The pcid is appended with '?' even to an
// address that already has a query, hence "r?a=1?pcid=NEW".
const CommandRow kCommandRows[] = {
    {.name = "Empty"},
    {.name = "OnlyBlanksAndCommas", .list = " , ,\t,"},
    {.name = "Info", .list = "info=hello", .log = {"notice:hello"}},
    {.name = "EmptyInfoShowsEmptyBox", .list = "info=", .log = {"notice:"}},
    {.name = "QuotedInfoKeepsBlanksAndCommas", .list = "\"info=a b, c\"", .log = {"notice:a b, c"}},
    {.name = "UnquotedBlankSplitsItem", .list = "info=a b", .log = {"notice:a"}},
    {.name = "AbortStopsTheList",
     .list = "abort=x,login_url=http://main.test/l",
     .log = {"notice:x"},
     .aborts = true},
    {.name = "AbortAfterInfo",
     .list = "info=1,abort=2,info=3",
     .log = {"notice:1", "notice:2"},
     .aborts = true},
    {.name = "OtherCaseIsSkipped", .list = "INFO=x,Login_url=http://main.test/l,Abort=y"},
    {.name = "CloseWithoutEqualsIsSkipped", .list = "close"},
    {.name = "CloseGoesOn", .list = "close=,info=x", .log = {"close", "notice:x"}},
    // The failure has been shown; a page opened behind it would leave the user two answers.
    {.name = "CloseThatCannotSaveEndsTheList",
     .list = "close=,open_url=http://other.test/page",
     .log = {"close"},
     .aborts = true,
     .closeSaves = false},
    {.name = "RepeatedNameCarriesItsOwnValue",
     .list = "info=a,info=b",
     .log = {"notice:a", "notice:b"}},
    {.name = "MixedCaseRepeatKeepsOwnValue", .list = "INFO=b,info=a", .log = {"notice:a"}},
    {.name = "ValueAfterFirstEquals", .list = "info=1=2", .log = {"notice:1=2"}},
    {.name = "OpenUrl",
     .list = "open_url=http://other.test/page",
     .log = {"open:http://other.test/page"}},
    {.name = "ReportPcid",
     .list = "report_pcid=http://main.test/login/report.php",
     .log = {"get:http://main.test/login/report.php?pcid=0123456789ABCDEF0123456789ABCDEF"}},
    {.name = "ReportAfterUpdatePcid",
     .list = "update_pcid=NEW,report_pcid=http://main.test/r?a=1",
     .log = {"get:http://main.test/r?a=1?pcid=NEW"}},
    {.name = "ReportRefusesNonWebUrl",
     .list = "report_pcid=file:///etc/passwd",
     .log = {"notice:" + std::string(kRefusedUrlMessage) + "file:///etc/passwd"}},
    {.name = "UnknownNameSkipped", .list = "frobnicate=1,=2,info"},
};

INSTANTIATE_TEST_SUITE_P(Commands, RunCommandsTable, testing::ValuesIn(kCommandRows),
                         [](const testing::TestParamInfo<CommandRow>& row) {
                             // Becomes part of the test's name, so row names must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(row.param.name);
                         });

// The time item is quoted because its blank would otherwise end it after the date. The checks read
// host.state although RunCommands got a temporary session, so the session must write through to
// the host.
TEST(RunCommands, UpdatesReplaceFieldsAndLaterItemsSeeThem) {
    FakeLoginHost host;
    RunCommands(host.Session(),
                "update_pcid=P1,update_pcguid={G},\"update_time=2024-01-02 03:04:05\","
                "update_remote_checkpass_url=http://x.test/c,update_remote_server_time=T1");
    EXPECT_EQ(host.state.pcId, "P1");
    EXPECT_EQ(host.state.pcGuid, "{G}");
    EXPECT_EQ(host.state.pcTime, "2024-01-02 03:04:05");
    EXPECT_EQ(host.state.checkPassUrl, "http://x.test/c");
    EXPECT_EQ(host.state.serverTime, "T1");
    EXPECT_TRUE(host.log.empty());
}

// An empty value replaces the address the host starts with instead of being skipped. The login
// that follows must then ask the network nothing and end with a notice.
TEST(RunCommands, EmptyCheckPassUrlLeavesNoAddress) {
    FakeLoginHost host;
    RunCommands(host.Session(), "update_remote_checkpass_url=");
    EXPECT_EQ(host.state.checkPassUrl, "");
    LoginExecute(host.Session());
    EXPECT_TRUE(host.http.Asked().empty());
    EXPECT_EQ(host.log.back(), "notice:" + std::string(kNoCheckPassUrlMessage));
}

// Items act one by one: the first login_url is built while the server time is still empty, the
// second after T1 is set. The blanks and the tab around the user name must be gone from both
// queries.
TEST(RunCommands, LoginUrlTakesTheTimeSetBeforeItNotAfter) {
    FakeLoginHost host;
    host.user = "  user\t";
    RunCommands(host.Session(),
                "login_url=http://main.test/login/rlogins.php,update_remote_server_time=T1,"
                "login_url=http://main.test/login/rlogins.php");
    ASSERT_EQ(host.opened.size(), 2u);
    const std::string base = "http://main.test/login/rlogins.php?";
    const std::string first = LoginQuery(host.opened[0], base);
    const std::string second = LoginQuery(host.opened[1], base);
    // rfind with position 0 matches at the start only, so this is a prefix test that leaves the
    // signature after "Sign=" open.
    EXPECT_EQ(first.rfind("xb=2&UserName=user&Time=&PcName=PC&Ver=2.62&PcType=2&Sign=", 0), 0u)
        << first;
    EXPECT_EQ(second.rfind("xb=2&UserName=user&Time=T1&PcName=PC&Ver=2.62&PcType=2&Sign=", 0), 0u)
        << second;
    // The last 32 characters are the signature. It must differ between the two URLs, which shows
    // that the time is signed as well as sent.
    EXPECT_NE(first.substr(first.size() - 32), second.substr(second.size() - 32));
}

TEST(RunCommands, LoginAUrlReadsTheProbesAgainInOrder) {
    FakeLoginHost host;
    host.logProbes = true;
    RunCommands(host.Session(), "loginA_url=http://main.test/login/rlogins.php?");
    // The last entry is the opened page, so it is left out and the probes alone are compared.
    const std::vector<std::string> probes(host.log.begin(), host.log.end() - 1);
    EXPECT_EQ(probes, (std::vector<std::string>{"probe:GetPcName", "probe:GetDiskId",
                                                "probe:GetCpuId", "probe:GetNetId"}));
    ASSERT_EQ(host.opened.size(), 1u);
    // The command's address already ends in '?', so the query is joined with '&'; the plain
    // login_url test has no '?' and gets one.
    const std::string query = LoginQuery(host.opened[0], "http://main.test/login/rlogins.php?&");
    EXPECT_EQ(query.rfind("xb=2&UserName=user&Time=&PcName=PC&Ver=2.62&PcType=2&hdId=DISK&cpuId="
                          "CPU&netId=00-11-22-33-44-55&PcId=0123456789ABCDEF0123456789ABCDEF&Sign=",
                          0),
              0u)
        << query;
}

// A missing password costs only the item that needs it: a notice takes the place of the page, and
// the next item still runs.
TEST(RunCommands, LoginUrlWithUnsendableCredentialsOpensNothing) {
    FakeLoginHost host;
    host.pass = std::nullopt;
    RunCommands(host.Session(), "login_url=http://main.test/l,info=after");
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"notice:" + std::string(kUnsendableCredentialsMessage),
                                        "notice:after"}));
}

// A report that fails to open leads to the login page and then to closing the window, in that
// order. With a successful save the list continues, so the info item is the fourth entry.
TEST(RunCommands, ReportThatCannotBeSentFallsBackAndGoesOn) {
    FakeLoginHost host;
    host.http.replies = {{PageResult::Status::OpenFailed, "", 7}};
    RunCommands(host.Session(), "report_pcid=http://main.test/r,info=x");
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[1].rfind("open:http://main.test/login/rlogins.php?", 0), 0u);
    EXPECT_EQ(host.log[2], "close");
    EXPECT_EQ(host.log[3], "notice:x");
}

// The same fallback, but the close cannot save and so aborts. Three entries prove that the
// login_url behind the report was never opened.
TEST(RunCommands, ReportFallBackThatCannotSaveEndsTheList) {
    FakeLoginHost host;
    host.closeSaves = false;
    host.http.replies = {{PageResult::Status::OpenFailed, "", 7}};
    EXPECT_THROW(RunCommands(host.Session(), "report_pcid=http://main.test/r,login_url=http://l/"),
                 SilentAbort);
    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[1].rfind("open:http://main.test/login/rlogins.php?", 0), 0u);
    EXPECT_EQ(host.log[2], "close");
}

TEST(RunCommands, ReportWithoutSessionIsIgnored) {
    FakeLoginHost host;
    host.http.replies = {{PageResult::Status::SessionFailed, "", 12}};
    RunCommands(host.Session(), "report_pcid=http://main.test/r");
    // The single entry leaves no room for a fallback page, a close or a notice, unlike the
    // OpenFailed case.
    EXPECT_EQ(host.log.size(), 1u);
}

}  // namespace
}  // namespace qelv
