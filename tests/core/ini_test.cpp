/*
 * Pins down how IniFile reads, changes and writes back ini text. Parse takes the whole text, Find,
 * ReadString, ReadInteger and Keys look values up, WriteString changes the object in memory, and
 * Serialize returns the text again. Most tests follow that path on a literal and compare either
 * the value found or the complete text, so lines that should stay untouched are checked too.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "core/ini.h"

namespace qelv {
namespace {

// The defaults let a row name just what differs from looking up "user" in "setup".
struct ReadCase {
    const char* name;
    std::string text;
    const char* section = "setup";
    const char* key = "user";
    std::optional<std::string> expected{};  // nothing: not found
};

void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

// A section that appears twice is not merged: FirstSectionWins finds nothing, because the first
// [setup] has no user. One matching pair of quotes is dropped after trimming, so ''bob'' still has
// a pair left, while a lone or mixed quote stays. BytesKept passes the length 18 so that the zero
// byte inside the value does not end the text. In the GBK row 0x41 is the second byte of a
// two-byte character; folding it like the letter A would make two different characters the same
// key.
const ReadCase kReadCases[] = {
    {.name = "Plain", .text = "[setup]\nuser=bob\n", .expected = "bob"},
    {.name = "SectionAndKeyIgnoreCase", .text = "[SeTuP]\nUSER=bob\n", .expected = "bob"},
    {.name = "MissingKey", .text = "[setup]\nuser=bob\n", .key = "password"},
    {.name = "MissingSection", .text = "[setup]\nuser=bob\n", .section = "NavigateType"},
    {.name = "PresentEmpty", .text = "[setup]\nuser=\n", .expected = ""},
    {.name = "KeyWithoutEquals", .text = "[setup]\nuser\n", .expected = ""},
    {.name = "FirstKeyWins", .text = "[setup]\nuser=a\nUser=b\n", .expected = "a"},
    {.name = "FirstSectionWins", .text = "[setup]\nx=1\n[SETUP]\nuser=b\n"},
    {.name = "BlanksTrimmed",
     .text = "  [ setup ]  \n\t user \t=  b o b \t\n",
     .expected = "b o b"},
    {.name = "CrLf", .text = "[setup]\r\nuser=bob\r\nx=1\r\n", .expected = "bob"},
    {.name = "LastLineWithoutEnd", .text = "[setup]\nuser=bob", .expected = "bob"},
    {.name = "EqualsInValue", .text = "[setup]\nuser=a=b\n", .expected = "a=b"},
    {.name = "KeyBeforeAnySection", .text = "user=x\n[setup]\n"},
    {.name = "CommentIsNoKey", .text = "[setup]\n;user=x\n", .key = ";user"},
    {.name = "BytesKept",
     .text = std::string("[setup]\nuser=\xD5\xC5\0\xFF\n", 18),
     .expected = std::string("\xD5\xC5\0\xFF", 4)},
    {.name = "DoubleQuotesDropped", .text = "[setup]\nuser=\"bob\"\n", .expected = "bob"},
    {.name = "SingleQuotesDropped", .text = "[setup]\nuser= 'bob' \n", .expected = "bob"},
    {.name = "OnlyOnePairDropped", .text = "[setup]\nuser=''bob''\n", .expected = "'bob'"},
    {.name = "EmptyQuotesGiveEmpty", .text = "[setup]\nuser=\"\"\n", .expected = ""},
    {.name = "LoneQuoteKept", .text = "[setup]\nuser=\"\n", .expected = "\""},
    {.name = "UnmatchedQuotesKept", .text = "[setup]\nuser='bob\"\n", .expected = "'bob\""},
    {.name = "InnerQuotesKept", .text = "[setup]\nuser=a\"b\"\n", .expected = "a\"b\""},
    {.name = "LoneCrEndsLine", .text = "[setup]\ruser=bob\rx=1\r", .expected = "bob"},
    {.name = "LoneCrBetweenKeys",
     .text = "[setup]\r\nuser=bob\rx=1\r\n",
     .key = "x",
     .expected = "1"},
    {.name = "GbkTrailByteNotFolded", .text = "[setup]\n\x81\x41=x\n", .key = "\x81\x61"},
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, Finds) {
    const ReadCase& row = GetParam();
    // Both sides are optionals, so a key that is present but empty and a key that is missing do
    // not compare equal.
    EXPECT_EQ(IniFile::Parse(row.text).Find(row.section, row.key), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(IniFile, ValueIsCutAt2047Bytes) {
    const std::string value(3000, 'v');
    const IniFile ini = IniFile::Parse("[s]\nk=" + value + "\n");
    EXPECT_EQ(ini.Find("s", "k"), value.substr(0, 2047));
    // The limit holds for the caller's default as well as for a value from the file.
    EXPECT_EQ(ini.ReadString("s", "missing", value).size(), 2047u);
}

// Cutting first would keep the opening quote and lose the closing one. The pair would no longer
// match, and the result would be a quote followed by 2046 letters.
TEST(IniFile, QuotesAreDroppedBeforeTheCut) {
    const std::string value(3000, 'v');
    const IniFile ini = IniFile::Parse("[s]\nk='" + value + "'\n");
    EXPECT_EQ(ini.Find("s", "k"), value.substr(0, 2047));
}

// Reading drops one pair of quotes, so 'bob' stored bare would come back as bob and '' as nothing.
// WriteString has to store such a value so that the pair survives Parse; both Find and Keys must
// return it whole.
TEST(IniFile, QuotedValuesReadBackAsWritten) {
    for (const char* value : {"'bob'", "\"bob\"", "''", "\"x'", "'"}) {
        SCOPED_TRACE(value);
        IniFile ini;
        ini.WriteString("s", "k", value);
        const IniFile back = IniFile::Parse(ini.Serialize());
        EXPECT_EQ(back.Find("s", "k"), value);
        EXPECT_EQ(back.Keys("s").at(0).second, value);
    }
}

// The added line ends in a lone CR like the rest of the file.
TEST(IniFile, LoneCrLineEndsAreKeptAndTaken) {
    IniFile ini = IniFile::Parse("[a]\rx=1\r");
    ini.WriteString("a", "y", "2");
    EXPECT_EQ(ini.Serialize(), "[a]\rx=1\ry=2\r");
}

TEST(IniFile, ReadStringDefaultOnlyWhenMissing) {
    const IniFile ini = IniFile::Parse("[s]\nempty=\n");
    EXPECT_EQ(ini.ReadString("s", "empty", "d"), "");
    EXPECT_EQ(ini.ReadString("s", "missing", "d"), "d");
}

struct IntegerCase {
    const char* name;
    const char* value;  // nullptr: key missing
    int expected = 0;
};

// Missing is the one row that gets the default. Text that is not entirely a decimal number, or
// does not fit an int, counts as 0, and the default of -7 keeps the two outcomes apart. The
// smallest int is written as a subtraction because 2147483648 does not fit an int before the minus
// sign applies.
const IntegerCase kIntegerCases[] = {
    {.name = "Missing", .value = nullptr, .expected = -7},
    {.name = "Zero", .value = "0"},
    {.name = "Positive", .value = "42", .expected = 42},
    {.name = "Negative", .value = "-1", .expected = -1},
    {.name = "Plus", .value = "+3", .expected = 3},
    {.name = "Empty", .value = ""},
    {.name = "Text", .value = "three"},
    {.name = "TrailingText", .value = "3x"},
    {.name = "Hex", .value = "0x10"},
    {.name = "Blank", .value = " "},
    {.name = "OnlySign", .value = "-"},
    {.name = "Max", .value = "2147483647", .expected = 2147483647},
    {.name = "Overflow", .value = "2147483648"},
    {.name = "Min", .value = "-2147483648", .expected = -2147483647 - 1},
};

TEST(IniFile, ReadIntegerCountsNoNumberAsZero) {
    for (const IntegerCase& row : kIntegerCases) {
        SCOPED_TRACE(row.name);
        const std::string text =
            row.value ? std::string("[s]\nn=") + row.value + "\n" : std::string("[s]\n");
        EXPECT_EQ(IniFile::Parse(text).ReadInteger("s", "n", -7), row.expected);
    }
}

// Replacing a value keeps the key's spelling from the file but not the blanks around the equals
// sign: "User = old" becomes "User=new". A new key goes after the last filled line of its section,
// before the blank line that parts it from the next. An unknown section is added at the end.
TEST(IniFile, WriteReplacesInPlaceAndKeepsEverythingElse) {
    IniFile ini = IniFile::Parse("; c\r\n[Setup]\r\nUser = old\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
    ini.WriteString("setup", "user", "new");
    ini.WriteString("SETUP", "added", "v");
    ini.WriteString("b", "z", "3");
    ini.WriteString("c", "k", "");
    EXPECT_EQ(ini.Serialize(),
              "; c\r\n[Setup]\r\nUser=new\r\nx=1\r\nadded=v\r\n\r\n[b]\r\ny=2\r\nz=3\r\n"
              "[c]\r\nk=\r\n");
}

// The last line of the input has no line end and must get one before anything follows it. With no
// text to copy from, CR LF is used.
TEST(IniFile, WriteTakesTheFilesLineEnd) {
    IniFile lf = IniFile::Parse("[a]\nx=1");
    lf.WriteString("a", "y", "2");
    lf.WriteString("b", "z", "3");
    EXPECT_EQ(lf.Serialize(), "[a]\nx=1\ny=2\n[b]\nz=3\n");

    IniFile fresh;
    fresh.WriteString("a", "x", "1");
    EXPECT_EQ(fresh.Serialize(), "[a]\r\nx=1\r\n");
}

// A line break inside a value would turn its remainder into a line of its own, here a second [a]
// section. The refusal comes before any change, as the last check shows.
TEST(IniFile, WriteRefusesLineBreaks) {
    IniFile ini = IniFile::Parse("[a]\nx=1\n");
    EXPECT_THROW(ini.WriteString("a", "x", "1\n[a]"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("a", "x", "1\r"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("a", "x\n", "1"), std::invalid_argument);
    EXPECT_EQ(ini.Serialize(), "[a]\nx=1\n");
}

TEST(IniFile, KeysListsFirstOccurrenceInOrder) {
    const IniFile ini = IniFile::Parse("[n]\nType1=b\ntype0=a\nTYPE1=c\n;x=y\n[n]\nType2=d\n");
    const auto keys = ini.Keys("N");
    // Stops the test here if the count is wrong, since the next lines index into the list. TYPE1
    // repeats Type1, the line with the semicolon is a comment, and Type2 stands in a second [n],
    // which is not read.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (std::pair<std::string, std::string>{"Type1", "b"}));
    EXPECT_EQ(keys[1], (std::pair<std::string, std::string>{"type0", "a"}));
}

}  // namespace
}  // namespace qelv
