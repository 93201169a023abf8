#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/pages.h"

namespace qelv {
namespace {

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

}  // namespace
}  // namespace qelv
