#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/ini.h"

namespace qelv {
namespace {

struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

const ReadCase kReadCases[] = {
    {"Plain", "[setup]\nuser=bob\n", "setup", "user", "bob"},
    {"SectionAndKeyIgnoreCase", "[SeTuP]\nUSER=bob\n", "setup", "user", "bob"},
    {"MissingKey", "[setup]\nuser=bob\n", "setup", "password", std::nullopt},
    {"MissingSection", "[setup]\nuser=bob\n", "NavigateType", "user", std::nullopt},
    {"PresentEmpty", "[setup]\nuser=\n", "setup", "user", ""},
    {"KeyWithoutEquals", "[setup]\nuser\n", "setup", "user", ""},
    {"FirstKeyWins", "[setup]\nuser=a\nUser=b\n", "setup", "user", "a"},
    {"FirstSectionWins", "[setup]\nx=1\n[SETUP]\nuser=b\n", "setup", "user", std::nullopt},
    {"BlanksTrimmed", "  [ setup ]  \n\t user \t=  b o b \t\n", "setup", "user", "b o b"},
    {"CrLf", "[setup]\r\nuser=bob\r\nx=1\r\n", "setup", "user", "bob"},
    {"LastLineWithoutEnd", "[setup]\nuser=bob", "setup", "user", "bob"},
    {"EqualsInValue", "[setup]\nuser=a=b\n", "setup", "user", "a=b"},
    {"KeyBeforeAnySection", "user=x\n[setup]\n", "setup", "user", std::nullopt},
    {"CommentIsNoKey", "[setup]\n;user=x\n", "setup", ";user", std::nullopt},
    {"BytesKept", std::string("[setup]\nuser=\xD5\xC5\0\xFF\n", 18), "setup", "user",
     std::string("\xD5\xC5\0\xFF", 4)},
    {"DoubleQuotesDropped", "[setup]\nuser=\"bob\"\n", "setup", "user", "bob"},
    {"SingleQuotesDropped", "[setup]\nuser= 'bob' \n", "setup", "user", "bob"},
    {"OnlyOnePairDropped", "[setup]\nuser=''bob''\n", "setup", "user", "'bob'"},
    {"EmptyQuotesGiveEmpty", "[setup]\nuser=\"\"\n", "setup", "user", ""},
    {"LoneQuoteKept", "[setup]\nuser=\"\n", "setup", "user", "\""},
    {"UnmatchedQuotesKept", "[setup]\nuser='bob\"\n", "setup", "user", "'bob\""},
    {"InnerQuotesKept", "[setup]\nuser=a\"b\"\n", "setup", "user", "a\"b\""},
    {"LoneCrEndsLine", "[setup]\ruser=bob\rx=1\r", "setup", "user", "bob"},
    {"LoneCrBetweenKeys", "[setup]\r\nuser=bob\rx=1\r\n", "setup", "x", "1"},
    {"GbkTrailByteNotFolded", "[setup]\n\x81\x41=x\n", "setup", "\x81\x61", std::nullopt},
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, Finds) {
    const ReadCase& row = GetParam();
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
    EXPECT_EQ(ini.ReadString("s", "missing", value).size(), 2047u);
}

TEST(IniFile, QuotesAreDroppedBeforeTheCut) {
    const std::string value(3000, 'v');
    const IniFile ini = IniFile::Parse("[s]\nk='" + value + "'\n");
    EXPECT_EQ(ini.Find("s", "k"), value.substr(0, 2047));
}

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
    int expected;
};

const IntegerCase kIntegerCases[] = {
    {"Missing", nullptr, -7},
    {"Zero", "0", 0},
    {"Positive", "42", 42},
    {"Negative", "-1", -1},
    {"Plus", "+3", 3},
    {"Empty", "", 0},
    {"Text", "three", 0},
    {"TrailingText", "3x", 0},
    {"Hex", "0x10", 0},
    {"Blank", " ", 0},
    {"OnlySign", "-", 0},
    {"Max", "2147483647", 2147483647},
    {"Overflow", "2147483648", 0},
    {"Min", "-2147483648", -2147483647 - 1},
};

TEST(IniFile, ReadIntegerCountsNoNumberAsZero) {
    for (const IntegerCase& row : kIntegerCases) {
        SCOPED_TRACE(row.name);
        const std::string text =
            row.value ? std::string("[s]\nn=") + row.value + "\n" : std::string("[s]\n");
        EXPECT_EQ(IniFile::Parse(text).ReadInteger("s", "n", -7), row.expected);
    }
}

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

TEST(IniFile, WriteTakesTheFilesLineEnd) {
    IniFile lf = IniFile::Parse("[a]\nx=1");
    lf.WriteString("a", "y", "2");
    lf.WriteString("b", "z", "3");
    EXPECT_EQ(lf.Serialize(), "[a]\nx=1\ny=2\n[b]\nz=3\n");

    IniFile fresh;
    fresh.WriteString("a", "x", "1");
    EXPECT_EQ(fresh.Serialize(), "[a]\r\nx=1\r\n");
}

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
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (std::pair<std::string, std::string>{"Type1", "b"}));
    EXPECT_EQ(keys[1], (std::pair<std::string, std::string>{"type0", "a"}));
}

}  // namespace
}  // namespace qelv
