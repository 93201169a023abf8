/*
 * Checks that a command line built from quoted parts splits back into the same parts, first with
 * one argument at a time and then with all of them together. Round trips alone would let quoting
 * and splitting share a mistake, so further tests fix the exact quoted text and the result of
 * splitting lines written by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/argv_quoting.h"

namespace qelv {
namespace {

// Arguments that a URL named by the server, or a browser path, may hold.
const std::wstring kHardArguments[] = {
    L"",
    L"http://www.qelv.example/login/rlogins.php?QUJD",
    L"two words",
    L"tab\there",
    L"quote\"inside",
    L"\"quoted\"",
    L"trailing backslash\\",
    L"trailing backslashes\\\\",
    L"backslash\\\"quote",
    L"\\\\server\\share\\",
    L"a\\\\b c",
    L"--flag=\"x y\" z",
    L"\"\"\"",
    L"中文 路径",
};

TEST(CommandLine, EveryArgumentSplitsBackUnchanged) {
    for (const std::wstring& argument : kHardArguments) {
        const std::wstring line = QuoteProgramName(L"C:\\Program Files\\Browser\\browser.exe") +
                                  L" " + QuoteArgument(argument);
        const std::vector<std::wstring> items = SplitCommandLine(line);
        // ASSERT rather than EXPECT: the lines below index both items, which would be out of range
        // if the split gave fewer.
        ASSERT_EQ(items.size(), 2u) << std::string(line.begin(), line.end());
        EXPECT_EQ(items[0], L"C:\\Program Files\\Browser\\browser.exe");
        EXPECT_TRUE(items[1] == argument);
    }
}

TEST(CommandLine, AllArgumentsInOneLine) {
    std::wstring line = QuoteProgramName(L"p.exe");
    for (const std::wstring& argument : kHardArguments) line += L" " + QuoteArgument(argument);
    const std::vector<std::wstring> items = SplitCommandLine(line);
    // The extra item is the program name, which is why argument i is found at i + 1.
    ASSERT_EQ(items.size(), std::size(kHardArguments) + 1);
    for (std::size_t i = 0; i < std::size(kHardArguments); ++i)
        EXPECT_TRUE(items[i + 1] == kHardArguments[i]) << i;
}

TEST(CommandLine, QuotesOnlyWhereNeeded) {
    EXPECT_EQ(QuoteArgument(L"plain"), L"plain");
    EXPECT_EQ(QuoteArgument(L"a\\b"), L"a\\b");
    EXPECT_EQ(QuoteArgument(L""), L"\"\"");
    // The last backslash is doubled because a single one would escape the closing quote.
    EXPECT_EQ(QuoteArgument(L"a b\\"), L"\"a b\\\\\"");
    EXPECT_EQ(QuoteArgument(L"a\"b"), L"\"a\\\"b\"");
}

TEST(CommandLine, ProgramNameWithQuoteIsRefused) { EXPECT_EQ(QuoteProgramName(L"a\"b.exe"), L""); }

TEST(CommandLine, SplitsTheSystemsOwnForms) {
    struct Row {
        const wchar_t* line;
        std::vector<std::wstring> items;
    };
    // Inside quotes, a doubled quote stands for one literal quote. Three backslashes before a
    // quote give one backslash and a literal quote, and an unclosed quote runs to the end of the
    // line.
    const Row rows[] = {
        {L"prog a  b", {L"prog", L"a", L"b"}},
        {L"\"C:\\a b\\p.exe\" x", {L"C:\\a b\\p.exe", L"x"}},
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},
        {L"p \"\"\"a\"", {L"p", L"\"a"}},
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        {L"p \"open", {L"p", L"open"}},
        {L"p \"\"", {L"p", L""}},
    };
    for (const Row& row : rows) {
        const std::wstring line = row.line;
        EXPECT_EQ(SplitCommandLine(line), row.items) << std::string(line.begin(), line.end());
    }
}

}  // namespace
}  // namespace qelv
