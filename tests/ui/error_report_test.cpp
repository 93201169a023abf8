/*
 * Pins the two steps that turn an error into shown text: ErrorReportText decides by the last
 * character whether to add a dot, and ExceptionText decodes an exception's bytes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/error_report.h"

namespace {

struct DotRow {
    const char* name;
    const char* message;
    const char* shown;
};

// The dot is added when the last character sorts after ".", as the platform's report does.
const DotRow kDots[] = {
    {"letter", "Coding table entry not found", "Coding table entry not found."},
    {"endsWithDot", "Disk full.", "Disk full."},
    {"exclamation", "Stop!", "Stop!"},
    {"closingBracket", "Bad value (x)", "Bad value (x)"},
    {"hyphenSortsBefore", "a-", "a-"},
    {"slashSortsAfter", "a/", "a/."},
    {"digit", "Error 5", "Error 5."},
    {"chinese", "验证地址参数读取失败！", "验证地址参数读取失败！."},
    {"empty", "", ""},
};

void PrintTo(const DotRow& row, std::ostream* os) { *os << row.name; }

class DotTest : public testing::TestWithParam<DotRow> {};

// ASCII order decides the narrow cases: "-" (0x2D) comes just before "." (0x2E) and "/" (0x2F)
// just after, so only "a/" gains a dot. The full-width exclamation mark sorts far above, unlike
// the ASCII one.
TEST_P(DotTest, AddsTheDotOnlyAfterCharactersSortingAfterIt) {
    EXPECT_EQ(qelv::ErrorReportText(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Messages, DotTest, testing::ValuesIn(kDots),
                         [](const testing::TestParamInfo<DotRow>& p) {
                             return std::string(p.param.name);
                         });

// D0 B4 alone would be valid UTF-8, but C8 needs a byte from 80 to BF after it and EB is none, so
// the second message has to be read as GBK.
TEST(ExceptionText, ReadsUtf8AndFallsBackToGbk) {
    EXPECT_EQ(qelv::ExceptionText(std::runtime_error("写入失败")), QStringLiteral("写入失败"));
    EXPECT_EQ(qelv::ExceptionText(std::runtime_error("\xD0\xB4\xC8\xEB")), QStringLiteral("写入"));
}

}  // namespace
