#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PublicFunc.h"
#include "core/commands.h"
#include "core/errors.h"
#include "core/login.h"
#include "core/login_messages.h"
#include "fake_login_host.h"

namespace qelv {
namespace {

using test::FakeLoginHost;

// The query bytes of a browser-login URL: what follows its base, padding put back.
std::string LoginQuery(const std::string& url, const std::string& base) {
    EXPECT_EQ(url.compare(0, base.size(), base), 0) << url;
    std::string text = url.substr(base.size());
    while (text.size() % 4 != 0) text.push_back('=');
    return Base64Decode(text);
}

struct CommandRow {
    const char* name;
    const char* list;
    std::vector<std::string> log;  // expected, in order
    bool aborts = false;
};

class RunCommandsTable : public testing::TestWithParam<CommandRow> {};

TEST_P(RunCommandsTable, CarriesOutItemsInOrder) {
    const CommandRow& row = GetParam();
    FakeLoginHost host;
    if (row.aborts) {
        EXPECT_THROW(RunCommands(host.Session(), row.list), SilentAbort);
    } else {
        EXPECT_NO_THROW(RunCommands(host.Session(), row.list));
    }
    EXPECT_EQ(host.log, row.log);
}

const CommandRow kCommandRows[] = {
    {"Empty", "", {}},
    {"OnlyBlanksAndCommas", " , ,\t,", {}},
    {"Info", "info=hello", {"notice:hello"}},
    {"EmptyInfoShowsEmptyBox", "info=", {"notice:"}},
    {"QuotedInfoKeepsBlanksAndCommas", "\"info=a b, c\"", {"notice:a b, c"}},
    {"UnquotedBlankSplitsItem", "info=a b", {"notice:a"}},
    {"AbortStopsTheList", "abort=x,login_url=http://main.test/l", {"notice:x"}, true},
    {"AbortAfterInfo", "info=1,abort=2,info=3", {"notice:1", "notice:2"}, true},
    {"OtherCaseIsSkipped", "INFO=x,Login_url=http://main.test/l,Abort=y", {}},
    {"CloseWithoutEqualsIsSkipped", "close", {}},
    {"CloseGoesOn", "close=,info=x", {"close", "notice:x"}},
    {"RepeatedNameCarriesItsOwnValue", "info=a,info=b", {"notice:a", "notice:b"}},
    {"MixedCaseRepeatKeepsOwnValue", "INFO=b,info=a", {"notice:a"}},
    {"ValueAfterFirstEquals", "info=1=2", {"notice:1=2"}},
    {"OpenUrl", "open_url=http://other.test/page", {"open:http://other.test/page"}},
    {"ReportPcid",
     "report_pcid=http://main.test/login/report.php",
     {"get:http://main.test/login/report.php?pcid=0123456789ABCDEF0123456789ABCDEF"}},
    {"ReportAfterUpdatePcid",
     "update_pcid=NEW,report_pcid=http://main.test/r?a=1",
     {"get:http://main.test/r?a=1?pcid=NEW"}},
    {"ReportRefusesNonWebUrl",
     "report_pcid=file:///etc/passwd",
     {"notice:" + std::string(kRefusedUrlMessage) + "file:///etc/passwd"}},
    {"UnknownNameSkipped", "frobnicate=1,=2,info", {}},
};

INSTANTIATE_TEST_SUITE_P(Commands, RunCommandsTable, testing::ValuesIn(kCommandRows),
                         [](const testing::TestParamInfo<CommandRow>& row) {
                             return std::string(row.param.name);
                         });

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

TEST(RunCommands, EmptyCheckPassUrlLeavesNoAddress) {
    FakeLoginHost host;
    RunCommands(host.Session(), "update_remote_checkpass_url=");
    EXPECT_EQ(host.state.checkPassUrl, "");
    LoginExecute(host.Session());
    EXPECT_TRUE(host.gets.empty());
    EXPECT_EQ(host.log.back(), "notice:" + std::string(kNoCheckPassUrlMessage));
}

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
    EXPECT_EQ(first.rfind("xb=2&UserName=user&Time=&PcName=PC&Ver=2.62&PcType=2&Sign=", 0), 0u)
        << first;
    EXPECT_EQ(second.rfind("xb=2&UserName=user&Time=T1&PcName=PC&Ver=2.62&PcType=2&Sign=", 0), 0u)
        << second;
    EXPECT_NE(first.substr(first.size() - 32), second.substr(second.size() - 32));
}

TEST(RunCommands, LoginAUrlReadsTheProbesAgainInOrder) {
    FakeLoginHost host;
    host.logProbes = true;
    RunCommands(host.Session(), "loginA_url=http://main.test/login/rlogins.php?");
    const std::vector<std::string> probes(host.log.begin(), host.log.end() - 1);
    EXPECT_EQ(probes, (std::vector<std::string>{"probe:pcname", "probe:diskid", "probe:cpuid",
                                                "probe:netid"}));
    ASSERT_EQ(host.opened.size(), 1u);
    const std::string query = LoginQuery(host.opened[0], "http://main.test/login/rlogins.php?&");
    EXPECT_EQ(query.rfind("xb=2&UserName=user&Time=&PcName=PC&Ver=2.62&PcType=2&hdId=DISK&cpuId="
                          "CPU&netId=00-11-22-33-44-55&PcId=0123456789ABCDEF0123456789ABCDEF&Sign=",
                          0),
              0u)
        << query;
}

TEST(RunCommands, LoginUrlWithUnsendableCredentialsOpensNothing) {
    FakeLoginHost host;
    host.pass = std::nullopt;
    RunCommands(host.Session(), "login_url=http://main.test/l,info=after");
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"notice:" + std::string(kUnsendableCredentialsMessage),
                                        "notice:after"}));
}

TEST(RunCommands, ReportThatCannotBeSentFallsBackAndGoesOn) {
    FakeLoginHost host;
    host.pages = {{PageResult::Status::OpenFailed, "", 7}};
    RunCommands(host.Session(), "report_pcid=http://main.test/r,info=x");
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[1].rfind("open:http://main.test/login/rlogins.php?", 0), 0u);
    EXPECT_EQ(host.log[2], "close");
    EXPECT_EQ(host.log[3], "notice:x");
}

TEST(RunCommands, ReportWithoutSessionIsIgnored) {
    FakeLoginHost host;
    host.pages = {{PageResult::Status::SessionFailed, "", 12}};
    RunCommands(host.Session(), "report_pcid=http://main.test/r");
    EXPECT_EQ(host.log.size(), 1u);
}

}  // namespace
}  // namespace qelv
