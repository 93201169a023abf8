/*
 * Runs qelv::CutUrlQueries over a table of messages, one test per row, and compares the whole
 * returned string, so text that must stay is checked as strictly as text that must go.
 */
#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "ui/message_filter.h"

namespace {

struct CutRow {
    const char* name;
    const char* message;
    const char* printed;
};

void PrintTo(const CutRow& row, std::ostream* os) { *os << row.name; }

class CutUrlQueriesTable : public testing::TestWithParam<CutRow> {};

TEST_P(CutUrlQueriesTable, KeepsTheTextUpToTheQuery) {
    EXPECT_EQ(qelv::CutUrlQueries(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().printed));
}

// The cut runs from the query's question mark to the end of the message: in the quoted row the
// password holds a space, and stopping there would leave c' behind.
const CutRow kCutRows[] = {
    {"NoUrl", "QWidget: a warning? yes", "QWidget: a warning? yes"},
    {"UrlWithoutQuery", "cannot open 'http://h/a' (gone)", "cannot open 'http://h/a' (gone)"},
    {"QueryCutWithTheRest", "launch 'http://h/login/rlogins.php?UserName=a&PassWord=b c'",
     "launch 'http://h/login/rlogins.php"},
    {"QuestionMarkBeforeTheUrlStays", "why? https://h/x?k=v", "why? https://h/x"},
    {"QueryOfALaterUrl", "from http://a/ to https://b/c?pw=x", "from http://a/ to https://b/c"},
};

INSTANTIATE_TEST_SUITE_P(MessageFilter, CutUrlQueriesTable, testing::ValuesIn(kCutRows),
                         [](const testing::TestParamInfo<CutRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
