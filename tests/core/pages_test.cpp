/*
 * Checks how addresses are prepared before use: bytes that may not be sent are escaped, redirects
 * are allowed or refused, and the client's own addresses are built from the configuration.
 * EscapeUrlControls deals with control bytes and blanks, while RequestUrl gives the full form sent
 * to a server and also handles backslashes, high bytes and user names. Both tables share one row
 * type. The client's own addresses are functions of Config, so they run through a single table for
 * http and https.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/pages.h"
#include "core/protocol.h"

namespace qelv {
namespace {

// The texts are std::string so that a row can contain a zero byte.
struct EscapeRow {
    const char* name;
    std::string url;
    std::string escaped;
};

void PrintTo(const EscapeRow& row, std::ostream* os) { *os << row.name; }

class EscapeUrlControlsTable : public testing::TestWithParam<EscapeRow> {};

TEST_P(EscapeUrlControlsTable, WritesOnlyControlBytesAndBlanksAsHex) {
    EXPECT_EQ(EscapeUrlControls(GetParam().url), GetParam().escaped);
}

using namespace std::string_literals;

// The s suffix on the Nul row keeps the zero byte; a plain literal would end after "a". Bytes up
// to 0x20 and 0x7F become a percent sign and two upper-case digits. The percent sign itself is
// left alone, so "%41" is not escaped a second time and a lone one stays too.
const EscapeRow kEscapeRows[] = {
    {"Plain", "http://h/a?b=c&d=%41", "http://h/a?b=c&d=%41"},
    {"Blank", "http://h/a b", "http://h/a%20b"},
    {"Nul", "http://h/a\0b"s, "http://h/a%00b"},
    {"TabAndLineEnds", "http://h/\t\r\n", "http://h/%09%0D%0A"},
    {"UnitSeparatorIsUpperCase", "http://h/\x1f", "http://h/%1F"},
    {"Delete", "http://h/\x7f", "http://h/%7F"},
    {"PrintableEdgesStay", "http://h/!~", "http://h/!~"},
    // GBK text and other high bytes go out as they are, as does a lone "%".
    {"HighBytesStay", "http://h/\xD5\xC5\x80\xFF", "http://h/\xD5\xC5\x80\xFF"},
    {"PercentStays", "http://h/100%", "http://h/100%"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Pages, EscapeUrlControlsTable, testing::ValuesIn(kEscapeRows),
                         [](const testing::TestParamInfo<EscapeRow>& row) {
                             return std::string(row.param.name);
                         });

class RequestUrlTable : public testing::TestWithParam<EscapeRow> {};

// The control bytes follow the same rule as above; the rest depends on which part of the address a
// byte is in.
TEST_P(RequestUrlTable, IsWhatBothFetchesSend) {
    EXPECT_EQ(RequestUrl(GetParam().url), GetParam().escaped);
}

// High bytes become lower-case hex in the path but stay raw in the query and fragment, and each
// byte is escaped by itself, so a stray GBK lead byte is no special case. A backslash becomes a
// slash in the path, %5C in the query, and stays in the fragment. A user part is dropped up to the
// last "@" before the path or query begins: "a@b:c@h" leaves "h". An "@" further on stays. Text
// without a scheme is returned as it came.
const EscapeRow kRequestRows[] = {
    {"Plain", "http://h/a?b=c&d=%41", "http://h/a?b=c&d=%41"},
    {"ControlsAsEverywhere", "http://h/a b\t?c d\r\n", "http://h/a%20b%09?c%20d%0D%0A"},
    {"GbkInPathIsLowerCaseHex", "http://h/\xD2\xB3\xC3\xE6/x", "http://h/%d2%b3%c3%e6/x"},
    {"GbkInQueryStays", "http://h/p?n=\xD5\xC5&m=\xD5", "http://h/p?n=\xD5\xC5&m=\xD5"},
    {"StrayLeadByteInPath", "http://h/x\xD5?y=\xD5", "http://h/x%d5?y=\xD5"},
    {"FragmentStays", "http://h/p#\xD5", "http://h/p#\xD5"},
    {"QueryWithoutPath", "http://h?n=\xD5", "http://h?n=\xD5"},
    {"NoPath", "http://h", "http://h"},
    {"PrintableBytesStay", "http://h/\"<>^`{|}~%zz", "http://h/\"<>^`{|}~%zz"},
    {"BackslashInPathIsSlash", "http://h/a\\b\\", "http://h/a/b/"},
    {"BackslashInQueryIsEscaped", "http://h/a\\?b=\\#\\", "http://h/a/?b=%5C#\\"},
    {"UserAndPasswordDropped", "http://u:p@h:81/\xFF", "http://h:81/%ff"},
    {"UserDropped", "https://u@h", "https://h"},
    {"EveryAtOfTheAuthorityDropped", "http://a@b:c@h?x=1", "http://h?x=1"},
    {"AtAfterTheAuthorityStays", "http://h/a@b?c=@#@", "http://h/a@b?c=@#@"},
    {"NotAnAddress", "h/a\\b@c", "h/a\\b@c"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Pages, RequestUrlTable, testing::ValuesIn(kRequestRows),
                         [](const testing::TestParamInfo<EscapeRow>& row) {
                             return std::string(row.param.name);
                         });

struct RedirectRow {
    const char* name;
    const char* from;
    const char* to;
    bool allowed = true;
};

void PrintTo(const RedirectRow& row, std::ostream* os) { *os << row.name; }

class RedirectTable : public testing::TestWithParam<RedirectRow> {};

// The target must be an http or https address with a host, and a request that began on https may
// not continue on http. Moving up from http to https is fine.
TEST_P(RedirectTable, StaysOnTheWebAndNeverLeavesHttps) {
    EXPECT_EQ(RedirectAllowed(GetParam().from, GetParam().to), GetParam().allowed);
}

// HttpsToHttpInCapitals makes sure the schemes are compared without regard to case; otherwise
// "HTTPS" to "Http" could slip past the rule.
const RedirectRow kRedirectRows[] = {
    {.name = "HttpToHttp", .from = "http://a/x", .to = "http://b/y"},
    {.name = "HttpToHttps", .from = "http://a/x", .to = "https://a/x"},
    {.name = "HttpsToHttps", .from = "https://a/x", .to = "https://b:8443/y"},
    {.name = "HttpsToHttp", .from = "https://a/x", .to = "http://a/x", .allowed = false},
    {.name = "HttpsToHttpInCapitals", .from = "HTTPS://a/", .to = "Http://a/", .allowed = false},
    {.name = "ToAFile", .from = "http://a/x", .to = "file:///etc/passwd", .allowed = false},
    {.name = "ToNoHost", .from = "https://a/x", .to = "https:///x", .allowed = false},
};

INSTANTIATE_TEST_SUITE_P(Pages, RedirectTable, testing::ValuesIn(kRedirectRows),
                         [](const testing::TestParamInfo<RedirectRow>& row) {
                             return std::string(row.param.name);
                         });

// The first call builds the address from the main host, port included. The second finds one
// already set and must leave it, so an address from elsewhere is never overwritten.
TEST(SetDefaultCheckPassUrl, FillsOnlyAnEmptyAddress) {
    Config config;
    config.mainHost = "main.test:8080";
    ClientState state;
    SetDefaultCheckPassUrl(state, config);
    EXPECT_EQ(state.checkPassUrl, "http://main.test:8080/login/rcheckpass.php");
    state.checkPassUrl = "http://other.test/check.php";
    SetDefaultCheckPassUrl(state, config);
    EXPECT_EQ(state.checkPassUrl, "http://other.test/check.php");
}

struct OwnAddressRow {
    const char* name;
    // Each address is made by a function of this one shape. HelpUrl and AnnouncementUrl fit as
    // they are, the other two go through the small wrappers below.
    std::string (*address)(const Config&);
    std::string scheme = "http";
    std::string url;
};

void PrintTo(const OwnAddressRow& row, std::ostream* os) { *os << row.name; }

class OwnAddresses : public testing::TestWithParam<OwnAddressRow> {};

// Every address the client makes itself takes the build's scheme; nothing else changes.
TEST_P(OwnAddresses, TakeTheSchemeOfTheBuild) {
    Config config;
    // The port is 8443 for both schemes, which shows that changing the scheme does not change the
    // port.
    config.mainHost = "main.test:8443";
    config.scheme = GetParam().scheme;
    EXPECT_EQ(GetParam().address(config), GetParam().url);
}

std::string FallbackBase(const Config& config) {
    const std::string url = BuildFallbackLoginUrl(config, {});
    // Keeps the text up to and including the question mark, so the query does not matter. Without
    // a question mark, npos + 1 wraps to 0 and the result is empty, which fails the comparison.
    return url.substr(0, url.find('?') + 1);
}

std::string CheckPassDefault(const Config& config) {
    // A new state has no check-pass address yet, which is the condition for the default to be
    // filled in.
    ClientState state;
    SetDefaultCheckPassUrl(state, config);
    return state.checkPassUrl;
}

const OwnAddressRow kOwnAddressRows[] = {
    {.name = "Help", .address = HelpUrl, .url = "http://main.test:8443/service/help.php"},
    {.name = "HelpOverHttps",
     .address = HelpUrl,
     .scheme = "https",
     .url = "https://main.test:8443/service/help.php"},
    {.name = "Announcement",
     .address = AnnouncementUrl,
     .url = "http://main.test:8443/templates/user/login_ad2.html"},
    {.name = "AnnouncementOverHttps",
     .address = AnnouncementUrl,
     .scheme = "https",
     .url = "https://main.test:8443/templates/user/login_ad2.html"},
    {.name = "FallbackLogin",
     .address = FallbackBase,
     .url = "http://main.test:8443/login/rlogins.php?"},
    {.name = "FallbackLoginOverHttps",
     .address = FallbackBase,
     .scheme = "https",
     .url = "https://main.test:8443/login/rlogins.php?"},
    {.name = "CheckPass",
     .address = CheckPassDefault,
     .url = "http://main.test:8443/login/rcheckpass.php"},
    {.name = "CheckPassOverHttps",
     .address = CheckPassDefault,
     .scheme = "https",
     .url = "https://main.test:8443/login/rcheckpass.php"},
};

INSTANTIATE_TEST_SUITE_P(Pages, OwnAddresses, testing::ValuesIn(kOwnAddressRows),
                         [](const testing::TestParamInfo<OwnAddressRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(OwnAddresses, AConfigurationMadeByHandSpeaksHttp) { EXPECT_EQ(Config{}.scheme, "http"); }

}  // namespace
}  // namespace qelv
