/*
 * Pins down the text protocol byte for byte: the addresses that carry a login or a check to the
 * server, and the way a reply page is taken apart. The address tests share the UrlLayout fixture,
 * whose fixed inputs make every signature a constant; QueryOf undoes the Base64 of the login
 * queries so that they can be compared as plain text. The reply tests follow the page inward:
 * CutReply takes the text between the markers, SplitCommandItems cuts it into items, and
 * SplitCommand parts each item into name and value.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PublicFunc.h"
#include "core/protocol.h"

namespace qelv {
namespace {

using namespace std::string_literals;

class UrlLayout : public testing::Test {
protected:
    // The user name, password and disk id hold blanks and reserved characters on purpose, so that
    // a missing escape changes the expected text. The fixture is built anew for each test, so a
    // test may change login or config freely. A change to any value here can alter the signatures
    // expected below.
    UrlLayout() {
        config.mainHost = "www.q.example";
        config.signConstant = "0123456789ab";
        config.scrambleOffsets = {1, 2, 3, 4, 5, 6, 7, 8, 9, 250};
        ids = {"PC-01", "BFEBFBFF000906EA", "WD-123 45", "00-1A-2B-3C-4D-5E"};
        login = {"zhang san", "p+w&d=?", "2026-12-15 10:00:00", kPcId, "3", ids};
    }

    // Splits base and encoded query, checks that only the padding went, and decodes the query.
    static std::string QueryOf(const std::string& url, const std::string& base) {
        EXPECT_EQ(url.substr(0, base.size()), base);
        std::string encoded = url.substr(base.size());
        EXPECT_EQ(encoded.find('='), std::string::npos);
        std::string query = Base64Decode(encoded);
        // Base64 without padding needs the length times 4/3, rounded up: 1 byte gives (4 + 2) / 3
        // = 2 characters, 2 bytes give 3, and 3 bytes give 4. One character too many or too few
        // removed from the end fails here.
        EXPECT_EQ(encoded.size(), (query.size() * 4 + 2) / 3);
        return query;
    }

    static constexpr const char* kPcId = "0123456789abcdef0123456789abcdef";
    Config config;
    MachineIds ids;
    LoginInput login;
};

// This query is sent as readable text, not as Base64, so each value must be escaped by itself: the
// password p+w&d=? becomes p%2Bw%26d%3D%3F, and a blank becomes %20 rather than a plus sign.
TEST_F(UrlLayout, CheckPass) {
    CheckPassInput in{
        "http://www.q.example/login/rcheckpass.php", "zhang san", "p+w&d=?", kPcId, "3", ids};
    EXPECT_EQ(BuildCheckPassUrl(config, in),
              "http://www.q.example/login/rcheckpass.php?UserName=zhang%20san"
              "&PassWord=p%2Bw%26d%3D%3F&PcId=0123456789abcdef0123456789abcdef&PcName=PC-01"
              "&cpuId=BFEBFBFF000906EA&hdId=WD-123%2045&netId=00-1A-2B-3C-4D-5E&Ver=2.62"
              "&PcType=3&Sign=ae62c1d5c0634332792ac36734ee410f");
}

// The question mark is added without looking at the address, so one that already has a query ends
// up with two. The search from position 0 is a test for the prefix alone.
TEST_F(UrlLayout, CheckPassAddressWithAQueryStillGetsQuestionMark) {
    CheckPassInput in{"http://h/c.php?x=1", "u", "p", "", "", {}};
    EXPECT_EQ(BuildCheckPassUrl(config, in).rfind("http://h/c.php?x=1?UserName=u&PassWord=p&", 0),
              0u);
}

TEST_F(UrlLayout, Report) {
    EXPECT_EQ(BuildReportUrl("http://h/r.php", "abc"), "http://h/r.php?pcid=abc");
    EXPECT_EQ(BuildReportUrl("http://h/r.php?a=1", "abc"), "http://h/r.php?a=1?pcid=abc");
}

// Inside the Base64 the user name is still escaped, while the time keeps its blank and colons as
// they are.
TEST_F(UrlLayout, LoginUrl) {
    std::string url = BuildLoginUrl(config, "http://www.q.example/login/rlogins.php", login);
    EXPECT_EQ(QueryOf(url, "http://www.q.example/login/rlogins.php?"),
              "xb=2&UserName=zhang%20san&Time=2026-12-15 10:00:00&PcName=PC-01&Ver=2.62"
              "&PcType=3&Sign=d9b1cbd90a35a5852ef4cc6e52b8fea6");
}

// The extra machine fields stand before Sign, yet the signature equals the one in LoginUrl: for
// the same login, adding them does not change it. The base already ends in a question mark, so the
// query is joined with an ampersand.
TEST_F(UrlLayout, LoginAUrl) {
    std::string url = BuildLoginAUrl(config, "http://m/a.php?", login);
    EXPECT_EQ(QueryOf(url, "http://m/a.php?&"),
              "xb=2&UserName=zhang%20san&Time=2026-12-15 10:00:00&PcName=PC-01&Ver=2.62"
              "&PcType=3&hdId=WD-123%2045&cpuId=BFEBFBFF000906EA&netId=00-1A-2B-3C-4D-5E"
              "&PcId=0123456789abcdef0123456789abcdef&Sign=d9b1cbd90a35a5852ef4cc6e52b8fea6");
}

// The address comes from config.mainHost instead of an argument. The query has neither xb nor
// Time, and its signature is the one that EmptyTimeSignsWithEmptyTime expects for a login without
// a time.
TEST_F(UrlLayout, FallbackLoginUrl) {
    std::string url = BuildFallbackLoginUrl(config, login);
    EXPECT_EQ(QueryOf(url, "http://www.q.example/login/rlogins.php?"),
              "UserName=zhang%20san&PcName=PC-01&Ver=2.62&PcType=3&hdId=WD-123%2045"
              "&cpuId=BFEBFBFF000906EA&netId=00-1A-2B-3C-4D-5E"
              "&PcId=0123456789abcdef0123456789abcdef&Sign=eb788d6b0c0d72723788ce6cbce6b89f");
}

TEST_F(UrlLayout, EmptyTimeSignsWithEmptyTime) {
    login.serverTime.clear();
    std::string query = QueryOf(BuildLoginUrl(config, "", login), "?");
    // The Time key must stay in the query even when its value is empty.
    EXPECT_NE(query.find("&Time=&PcName="), std::string::npos);
    EXPECT_NE(query.find("&Sign=eb788d6b0c0d72723788ce6cbce6b89f"), std::string::npos) << query;
}

TEST_F(UrlLayout, OnlyThePaddingIsRemovedWhateverTheQueryLength) {
    // Each type is one character longer than the last and the signature has a fixed length, so the
    // three queries cover every remainder modulo 3, and with it zero, one and two padding
    // characters. The checks are those inside QueryOf; its result is not needed.
    for (const char* pcType : {"1", "12", "123"}) {
        SCOPED_TRACE(pcType);
        login.pcType = pcType;
        std::string url = BuildLoginUrl(config, "http://m/l.php", login);
        QueryOf(url, "http://m/l.php?");
    }
}

TEST_F(UrlLayout, BaseHoldingEqualsSignStaysWhole) {
    std::string url = BuildLoginUrl(config, "http://m/l.php?a=1", login);
    // Equals signs may be taken only from the Base64 part: the one in a=1 has to survive. As the
    // base already holds a question mark, the query follows after an ampersand.
    std::string query = QueryOf(url, "http://m/l.php?a=1&");
    EXPECT_EQ(query.rfind("xb=2&UserName=", 0), 0u);
}

// A row that gives no reply expects an empty one.
struct EnvelopeRow {
    const char* name;
    std::string page;
    std::string reply{};
};

TEST(CutReply, Envelope) {
    // Only the first end marker counts: in "end before begin" a complete envelope follows, yet the
    // reply is empty. Without markers a page passes whole only if it starts with Error in that
    // case; the word further inside, as in the error page, is not enough. Blanks and zero bytes
    // between the markers are kept.
    const EnvelopeRow rows[] = {
        {.name = "plain",
         .page = "<html><!-----begin----->finish:a=1<!-----end-----></html>",
         .reply = "finish:a=1"},
        {.name = "empty between markers", .page = "<!-----begin-----><!-----end----->"},
        {.name = "end before begin", .page = "<!-----end-----><!-----begin----->x<!-----end----->"},
        {.name = "two envelopes",
         .page = "<!-----begin----->one<!-----end-----><!-----begin----->two<!-----end----->",
         .reply = "one"},
        {.name = "only begin", .page = "<!-----begin----->finish:a=1"},
        {.name = "Error passes",
         .page = "Error (Open Connection) : 12029",
         .reply = "Error (Open Connection) : 12029"},
        {.name = "error in lower case", .page = "error page"},
        {.name = "Error with markers uses markers",
         .page = "Error<!-----begin-----> x <!-----end----->",
         .reply = " x "},
        {.name = "empty", .page = ""},
        {.name = "error page", .page = "<html><body>500 Internal Server Error</body></html>"},
        {.name = "zero byte inside",
         .page = "<!-----begin-----> a\0b <!-----end----->"s,
         .reply = " a\0b "s},
    };
    for (const EnvelopeRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CutReply(row.page), row.reply);
    }
}

struct CommandRow {
    const char* name;
    std::string list;
    std::vector<std::string> items{};
};

TEST(SplitCommandItems, Syntax) {
    // Empty items count, because each comma closes one: a=1,,b=2 gives three. At the end the exact
    // text matters: a=1, with nothing behind the comma adds an empty item, but a blank after that
    // comma drops it. Control bytes separate like blanks, except the zero byte, which belongs to
    // the item. The literal with \x1f is split in two because the b after it would be read as
    // another hex digit.
    const CommandRow rows[] = {
        {.name = "empty", .list = ""},
        {.name = "blanks and commas", .list = " , , ", .items = {"", ""}},
        {.name = "two items", .list = "a=1,b=2", .items = {"a=1", "b=2"}},
        {.name = "blank separates", .list = "info=a b", .items = {"info=a", "b"}},
        {.name = "quoted keeps blanks", .list = "\"info=a b\"", .items = {"info=a b"}},
        {.name = "doubled quotes",
         .list = "\"info=say \"\"hi\"\"\",x=1",
         .items = {"info=say \"hi\"", "x=1"}},
        {.name = "comma in quotes", .list = "\"info=a,b\",c=d", .items = {"info=a,b", "c=d"}},
        {.name = "blanks around comma", .list = "  a=1 \t,\r\n b=2  ", .items = {"a=1", "b=2"}},
        {.name = "leading comma", .list = ",a=1", .items = {"", "a=1"}},
        {.name = "double comma", .list = "a=1,,b=2", .items = {"a=1", "", "b=2"}},
        {.name = "comma blank comma", .list = "a=1, ,b=2", .items = {"a=1", "", "b=2"}},
        {.name = "trailing comma", .list = "a=1,", .items = {"a=1", ""}},
        {.name = "trailing comma then blank", .list = "a=1, ", .items = {"a=1"}},
        {.name = "text after closing quote", .list = "\"a=1\"b=2", .items = {"a=1", "b=2"}},
        {.name = "unclosed quote runs to end",
         .list = "a=1,\"info=x, y",
         .items = {"a=1", "info=x, y"}},
        {.name = "control bytes separate",
         .list = "a=1\x01\x1f"
                 "b=2",
         .items = {"a=1", "b=2"}},
        {.name = "zero byte is an item byte",
         .list = "a=1\0b=2,c=3"s,
         .items = {"a=1\0b=2"s, "c=3"}},
        {.name = "high bytes are item bytes",
         .list = "info=\xD5\xC5\xA1\xA1",
         .items = {"info=\xD5\xC5\xA1\xA1"}},
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitCommandItems(row.list), row.items);
    }
}

TEST(SplitCommand, NameAndValue) {
    struct Row {
        const char* item;
        const char* name = "";
        const char* value = "";
    };
    // The first equals sign divides, so a value may hold more of them: update_time=1=2 has the
    // value 1=2. An item without one is all value and has no name.
    const Row rows[] = {
        {.item = "update_time=1=2", .name = "update_time", .value = "1=2"},
        {.item = "info=", .name = "info"},
        {.item = "=x", .value = "x"},
        {.item = "novalue", .value = "novalue"},
        {.item = ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        Command c = SplitCommand(row.item);
        EXPECT_EQ(c.name, row.name);
        EXPECT_EQ(c.value, row.value);
    }
}

TEST(ParseCommandList, RepeatedNamesKeepTheirOwnValues) {
    auto commands = ParseCommandList("info=one,info=two");
    // Has to stop the test when it fails, since the lines below index into the list.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].value, "one");
    EXPECT_EQ(commands[1].value, "two");
}

}  // namespace
}  // namespace qelv
