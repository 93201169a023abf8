/*
 * Checks that a URL reaches a browser as exactly one argument, and which files are refused as
 * browsers. The quoting tests build command lines and let CommandLineToArgvW take them apart. The
 * launcher tests start a real child, qelv_print_args.exe from the folder of the test program,
 * which learns from QELV_ARGS_FILE where to write its arguments. The child runs beside the test,
 * so a start is proved by polling for that file, and a refusal by a false result and, in two
 * tests, by a file that does not turn up after a pause.
 */
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/argv_quoting.h"
#include "platform/backends.h"
#include "platform/windows/text_codec.h"
#include "test_folder.h"

namespace qelv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The system's own split is the yardstick. The pointers and texts lie in one block, so the items
// are copied before a single LocalFree releases them all. An empty line would give the running
// program's path, so callers begin each line with a program name.
std::vector<std::wstring> SystemSplit(const std::wstring& line) {
    int count = 0;
    LPWSTR* items = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out;
    for (int i = 0; i < count; ++i) out.emplace_back(items[i]);
    ::LocalFree(items);
    return out;
}

// Backslashes are literal unless a quote follows them, so those at the end of an argument must be
// doubled before a closing quote. The empty argument has to be written as a pair of quotes or it
// would vanish.
const std::wstring kHardArguments[] = {
    L"http://127.0.0.1/a b",
    L"http://127.0.0.1/\"quoted\"",
    L"http://127.0.0.1/trailing\\",
    L"http://127.0.0.1/trailing\\\\",
    L"http://127.0.0.1/x\\\"y",
    L"http://127.0.0.1/tab\there",
    L"http://127.0.0.1/?q=\"a b\"&r=\\\\",
    L"",
    L"\\\\server\\share\\",
    L"a\\\\b c",
    L"\"\"\"",
    L"http://127.0.0.1/\x4E2D\x6587",
};

TEST(CommandLineOnThisSystem, QuotedArgumentsComeBackUnchanged) {
    // The program name has its own function because the system reads the first item by other
    // rules, in which a backslash never escapes a quote.
    std::wstring line = QuoteProgramName(L"C:\\Program Files\\Browser\\browser.exe");
    for (const std::wstring& argument : kHardArguments) line += L" " + QuoteArgument(argument);
    const std::vector<std::wstring> items = SystemSplit(line);
    // One more than the arguments, for the program name; the indexing below depends on it.
    ASSERT_EQ(items.size(), std::size(kHardArguments) + 1);
    EXPECT_TRUE(items[0] == L"C:\\Program Files\\Browser\\browser.exe");
    for (std::size_t i = 0; i < std::size(kHardArguments); ++i)
        EXPECT_TRUE(items[i + 1] == kHardArguments[i]) << i;
}

TEST(CommandLineOnThisSystem, TheCoreSplitsAsTheSystemDoes) {
    // No expected items are written down: the system decides. In a\\\"b two backslashes make one
    // and the third makes the quote literal, giving a\"b. In a\\"b c" the pair makes one backslash
    // and the quote opens a quoted part, giving a\b c as one item.
    for (const wchar_t* line :
         {L"p a  b", L"\"C:\\a b\\p.exe\" x", L"p \"a\"\"b\"", L"p \"\"\"a\"", L"p a\\\\\\\"b",
          L"p \"open", L"p \"\"", L"p \"a\"\"\"\"b\" c", L"p a\\\\\"b c\"", L"p \t x\\"}) {
        EXPECT_TRUE(SplitCommandLine(line) == SystemSplit(line)) << Utf8FromWide(line);
    }
}

// The child inherits QELV_ARGS_FILE from this process, so the variable must be set before a start;
// TearDown removes it for the tests that follow.
class LauncherTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        child = fs::path(self).parent_path() / L"qelv_print_args.exe";
        // Without the child, the test of refused starts could pass merely because there was
        // nothing to run.
        ASSERT_TRUE(fs::exists(child));
        argsFile = folder.path() / L"args.txt";
        ::SetEnvironmentVariableW(L"QELV_ARGS_FILE", argsFile.c_str());
    }
    void TearDown() override { ::SetEnvironmentVariableW(L"QELV_ARGS_FILE", nullptr); }

    // The child's argument lines, once it has written them all.
    std::vector<std::string> WaitForArguments() {
        // Up to 1200 tries, 50 ms apart.
        for (auto waited = 0ms; waited < 60s; waited += 50ms) {
            std::ifstream in(argsFile, std::ios::binary);
            if (in) {
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                // END marks a complete list and is taken off before the lines are returned;
                // without it the file is read again on the next try.
                if (!lines.empty() && lines.back() == "END") {
                    lines.pop_back();
                    return lines;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        // A text instead of an empty list makes the failed comparison explain itself.
        return {"<the child wrote nothing>"};
    }

    std::string ChildPath() const { return GbkFromWide(child.native()).value(); }

    test::TestFolder folder;
    fs::path child;
    fs::path argsFile;
};

TEST_F(LauncherTest, BrowserGetsTheUrlAsItsOneArgument) {
    struct Row {
        const char* name;
        std::string url;   // GBK
        std::string seen;  // UTF-8, as the child writes it
    };
    // In the Gbk row D6 D0 CE C4 are the same two characters that UTF-8 writes as E4 B8 AD E6 96
    // 87. The other rows are ASCII and must come back byte for byte.
    const Row rows[] = {
        {"Plain", "http://127.0.0.1/login?a=1&b=2", "http://127.0.0.1/login?a=1&b=2"},
        {"BlanksAndQuotes", "http://127.0.0.1/a b\" c", "http://127.0.0.1/a b\" c"},
        {"TrailingBackslashes", "http://127.0.0.1/x\\\\", "http://127.0.0.1/x\\\\"},
        {"Gbk", "http://127.0.0.1/\xD6\xD0\xCE\xC4", "http://127.0.0.1/\xE4\xB8\xAD\xE6\x96\x87"},
        {"CommandInterpreterSigns", "http://127.0.0.1/?a=1&b|c^d%PATH%<e>(f)!g\"&h",
         "http://127.0.0.1/?a=1&b|c^d%PATH%<e>(f)!g\"&h"},
    };
    auto launcher = CreateBrowserLauncher();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Otherwise WaitForArguments would find the END of the row before and return its
        // arguments.
        fs::remove(argsFile);
        ASSERT_TRUE(launcher->StartBrowser(ChildPath(), row.url));
        EXPECT_EQ(WaitForArguments(), std::vector<std::string>{row.seen});
    }
}

TEST_F(LauncherTest, RefusedStartsRunNothing) {
    auto launcher = CreateBrowserLauncher();
    // The program exists here, so the refusal must come from the URL: a file scheme, then a text
    // that a browser would read as an option.
    EXPECT_FALSE(launcher->StartBrowser(ChildPath(), "file:///C:/Windows/win.ini"));
    EXPECT_FALSE(launcher->StartBrowser(ChildPath(), "--help"));
    // From here on the URL is usable and the program is not: empty, with a quote that no Windows
    // file name can hold, or not on the disk.
    EXPECT_FALSE(launcher->StartBrowser("", "http://127.0.0.1/"));
    EXPECT_FALSE(launcher->StartBrowser(ChildPath() + "\"", "http://127.0.0.1/"));
    EXPECT_FALSE(launcher->StartBrowser(
        GbkFromWide((folder.path() / L"missing.exe").native()).value(), "http://127.0.0.1/"));
    EXPECT_FALSE(launcher->OpenInDefaultBrowser("file:///C:/Windows/win.ini"));
    EXPECT_FALSE(launcher->OpenInDefaultBrowser("C:\\Windows\\notepad.exe"));
    // A child started by mistake would write its file a little later, so the check must not come
    // at once.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(fs::exists(argsFile));
}

// cmd.exe would read "&", "|" and quotes in the URL as commands, whatever the quoting.
TEST_F(LauncherTest, ScriptIsNeverStarted) {
    struct Row {
        const char* name;
        const wchar_t* file;
        const char* command;  // put in the URL; makes the file "made" when it runs
    };
    // Windows ignores the case of an ending and drops a trailing dot, so BROWSER.BAT and
    // "browser.cmd." lead to a script as well.
    const Row rows[] = {
        {"Ampersand", L"browser.cmd", "&echo,INJECTED>"},
        {"Pipe", L"browser.cmd", "|echo,INJECTED>"},
        {"QuoteThenAmpersand", L"browser.cmd", "\"&echo,INJECTED>"},
        {"BatInCapitals", L"BROWSER.BAT", "&echo,INJECTED>"},
        {"TrailingDot", L"browser.cmd.", "&echo,INJECTED>"},
    };
    const fs::path made = folder.path() / L"made.txt";
    const std::string madeGbk = GbkFromWide(made.native()).value();
    auto launcher = CreateBrowserLauncher();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path script = folder.path() / row.file;
        // The script itself does nothing, so made.txt could come only from the command in the URL.
        // The temporary stream closes at the end of the statement, before the start.
        std::ofstream(script, std::ios::binary) << "@exit /b 0\r\n";
        const std::string url = std::string("http://127.0.0.1/a") + row.command + madeGbk;
        EXPECT_FALSE(launcher->StartBrowser(GbkFromWide(script.native()).value(), url));
        std::this_thread::sleep_for(500ms);
        EXPECT_FALSE(fs::exists(made));
        // A file left by one row would make the rows after it fail too.
        fs::remove(made);
        fs::remove(script);
    }
}

// Sets PATHEXT for one scope, or removes it when value is null. It cannot be copied, because each
// copy would restore the variable at its own end.
class PathExt {
public:
    explicit PathExt(const wchar_t* value) {
        const DWORD size = ::GetEnvironmentVariableW(L"PATHEXT", nullptr, 0);
        if (size > 0) {
            // The first call counts the terminating null, the second does not: for ".EXE" 5, then
            // 4, so the resize drops the extra character.
            m_saved.assign(size, L'\0');
            m_saved.resize(::GetEnvironmentVariableW(L"PATHEXT", m_saved.data(), size));
        }
        m_had = size > 0;
        ::SetEnvironmentVariableW(L"PATHEXT", value);
    }
    ~PathExt() { ::SetEnvironmentVariableW(L"PATHEXT", m_had ? m_saved.c_str() : nullptr); }
    PathExt(const PathExt&) = delete;
    PathExt& operator=(const PathExt&) = delete;

private:
    std::wstring m_saved;
    bool m_had = false;
};

TEST(BrowserFileIsScript, WhatTheSystemStartsThroughAnInterpreter) {
    struct Row {
        const char* name;
        std::string path;  // GBK
        bool script = true;
        const wchar_t* pathExt = L".COM;.EXE;.BAT;.CMD;.VBS;.JS";
    };
    // An .exe stays a program even when PATHEXT lists it, .bat is a script even without PATHEXT,
    // and .vbs follows the list. A folder called tools.cmd makes the path a script, one called
    // my.app does not. Windows drops dots and blanks at the end of a name, and a colon after it
    // names a stream of the same file.
    const Row rows[] = {
        {.name = "Exe", .path = "C:\\b\\browser.exe", .script = false},
        {.name = "ExeInCapitals", .path = "C:\\b\\BROWSER.EXE", .script = false},
        {.name = "Com", .path = "C:\\b\\browser.com", .script = false},
        {.name = "NoEnding", .path = "C:\\b\\browser", .script = false},
        {.name = "DotOnlyInAFolder", .path = "C:\\my.app\\browser", .script = false},
        {.name = "GbkName", .path = "C:\\\xE4\xAF\xC0\xC0\xC6\xF7.exe", .script = false},
        {.name = "Cmd", .path = "C:\\b\\run.cmd"},
        {.name = "Bat", .path = "C:\\b\\run.bat"},
        {.name = "MixedCase", .path = "C:\\b\\run.Cmd"},
        {.name = "GbkCmd", .path = "C:\\\xE4\xAF\xC0\xC0\xC6\xF7.cmd"},
        {.name = "TrailingDotsAndBlanks", .path = "C:\\b\\run.bat. ."},
        {.name = "Stream", .path = "C:\\b\\run.cmd:x"},
        {.name = "EndingThatBeginsWithBat", .path = "C:\\b\\run.batch"},
        {.name = "FolderEndingInCmd", .path = "C:\\tools.cmd\\browser"},
        {.name = "SlashesAsSeparators", .path = "C:/b/run.cmd"},
        {.name = "ListedInPathExt", .path = "C:\\b\\run.vbs"},
        {.name = "NotListedInPathExt",
         .path = "C:\\b\\run.vbs",
         .script = false,
         .pathExt = L".COM;.EXE;.BAT;.CMD"},
        {.name = "BatWithoutPathExt", .path = "C:\\b\\run.bat", .pathExt = nullptr},
        {.name = "ExeListedInPathExt",
         .path = "C:\\b\\browser.exe",
         .script = false,
         .pathExt = L".EXE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restored at the end of each turn, so no row sees another's list; the function has to
        // read the variable on each call.
        const PathExt pathExt(row.pathExt);
        EXPECT_EQ(BrowserFileIsScript(row.path), row.script);
    }
}

TEST_F(LauncherTest, BrowserFileMustBeAFile) {
    EXPECT_TRUE(CreateBrowserFiles()->Exists(ChildPath()));
    // The folder is there, but a folder is no browser file.
    EXPECT_FALSE(CreateBrowserFiles()->Exists(GbkFromWide(folder.path().native()).value()));
    EXPECT_FALSE(CreateBrowserFiles()->Exists(ChildPath() + ".missing"));
    EXPECT_FALSE(CreateBrowserFiles()->Exists(""));
    EXPECT_EQ(CreateBrowserFiles()->DialogPattern(), "*.exe");
}

}  // namespace
}  // namespace qelv
