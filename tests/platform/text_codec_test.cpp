#include "platform/linux/text_codec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/backends.h"

namespace qelv {
namespace {

namespace fs = std::filesystem;

// Both directions share the rows: a `gbk` of nullopt means the UTF-8 text cannot be held.
TEST(GbkIconv, BothDirections) {
    struct Row {
        const char* name;
        std::string utf8;
        std::optional<std::string> gbk;
    };
    const Row rows[] = {
        {"Empty", "", ""},
        {"Ascii", "build-7", "build-7"},
        {"Chinese", "\xE6\xB5\x8B\xE8\xAF\x95", "\xB2\xE2\xCA\xD4"},
        {"EuroSignOneByte", "\xE2\x82\xAC", "\x80"},
        {"TrailByteInAsciiRange", "\xE4\xB8\x82", "\x81\x40"},
        // Code page 936's user-defined areas, which glibc's table leaves out.
        {"UserDefinedArea", "\xEE\x80\x80", "\xAA\xA1"},
        {"LastSingleByte", "\xEF\xA3\xB5", "\xFF"},
        {"Emoji", "pc-\xF0\x9F\x98\x80", std::nullopt},
        {"Hangul", "\xED\x95\x9C", std::nullopt},
        {"LatinWithTilde", "mu\xC3\xB1oz", std::nullopt},
        // glibc drops tag characters silently; the text would change, so it is refused.
        {"TagCharacter",
         "a\xF3\xA0\x80\x81"
         "b",
         std::nullopt},
        {"LastTagCharacter", "a\xF3\xA0\x81\xBF", std::nullopt},
        {"PrivateUseBeyondCodePage936", "\xEE\xA1\xA5", std::nullopt},
        {"InvalidUtf8", "a\xC3", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GbkFromUtf8(row.utf8), row.gbk);
        if (row.gbk) {
            EXPECT_EQ(Utf8FromGbk(*row.gbk), row.utf8);
        }
    }
}

TEST(GbkIconv, InvalidGbkRefused) {
    struct Row {
        const char* name;
        std::string gbk;
    };
    const Row rows[] = {
        {"LeadAtEnd", "ab\xB2"},
        {"BadTrailByte", "\xB2\x20"},
        {"TrailByte7F", "\x81\x7F"},
        {"TrailByteFF", "\xAA\xFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8FromGbk(row.gbk), std::nullopt);
    }
}

// Names that must not reach the file system as they stand; the plain cases live with the
// settings store's tests.
TEST(BrowserFileExists, NoGbkNameNamesNoFile) {
    const fs::path folder =
        fs::temp_directory_path() / ("qelv_browser_file_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "\xE6\xB5\x8B") << "#!/bin/sh\n";  // "测" in UTF-8
    std::ofstream(folder / "a") << "#!/bin/sh\n";
    const std::string base = folder.string() + "/";
    struct Row {
        const char* name;
        std::string path;
        bool exists = false;
    };
    const Row rows[] = {
        {.name = "GbkName", .path = base + "\xB2\xE2", .exists = true},
        // The same bytes taken as GBK are another name.
        {.name = "Utf8BytesAreNoGbk", .path = base + "\xE6\xB5\x8B"},
        {.name = "ZeroByteWouldCutTheName", .path = base + "a" + std::string(1, '\0') + "b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CreateBrowserFiles()->Exists(row.path), row.exists);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qelv
