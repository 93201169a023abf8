/*
 * Checks the byte rules for cutting GBK text to a limit in bytes: which bytes open a two-byte
 * character, and that a cut never leaves half of one. The second test depends on the first rule,
 * since the lead byte alone decides how far to step.
 */
#include "core/gbk_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qelv {
namespace {

TEST(GbkBytes, LeadByteBounds) {
    struct Row {
        const char* name;
        unsigned char byte;
        bool lead = false;
    };
    const Row rows[] = {
        {.name = "Ascii", .byte = 'A'},
        {.name = "Euro", .byte = 0x80},
        {.name = "FirstLead", .byte = 0x81, .lead = true},
        {.name = "CommonLead", .byte = 0xB2, .lead = true},
        {.name = "LastLead", .byte = 0xFE, .lead = true},
        {.name = "NeverInGbk", .byte = 0xFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Where char is signed, 0xB2 arrives as a negative number, so the bounds must hold for the
        // unsigned value.
        EXPECT_EQ(IsGbkLeadByte(static_cast<char>(row.byte)), row.lead);
    }
}

TEST(GbkBytes, CutKeepsWholeCharacters) {
    struct Row {
        const char* name;
        std::string_view text = {};
        std::size_t limit = 15;
        std::string_view cut = {};
    };
    // "测试机器名" in GBK: five two-byte characters.
    constexpr std::string_view kChinese = "\xB2\xE2\xCA\xD4\xBB\xFA\xC6\xF7\xC3\xFB";
    // With limit 9, four pairs fill 8 bytes and the fifth would need 10, so 8 remain.
    // "LoneLeadAtEnd" is 3 bytes long with limit 3, yet its last byte counts as two and is
    // dropped; returning text unchanged whenever its size fits would break that row.
    const Row rows[] = {
        {.name = "Empty"},
        {.name = "ShortKept", .text = "build-7", .cut = "build-7"},
        {.name = "AsciiCut", .text = "DESKTOP-1234567890", .cut = "DESKTOP-1234567"},
        {.name = "ExactLimit", .text = kChinese, .limit = 10, .cut = kChinese},
        {.name = "PairNotSplit", .text = kChinese, .limit = 9, .cut = kChinese.substr(0, 8)},
        {.name = "ZeroLimit", .text = kChinese, .limit = 0},
        {.name = "MixedPairAfterAscii", .text = "a\xB2\xE2", .limit = 2, .cut = "a"},
        // The trail byte 0x41 is "A": counted with its lead, never on its own.
        {.name = "AsciiTrailByte", .text = "\x81\x41\x41", .limit = 1},
        {.name = "EuroIsOneByte", .text = "\x80\x80", .limit = 1, .cut = "\x80"},
        {.name = "FfIsOneByte", .text = "\xFF\xFF", .limit = 1, .cut = "\xFF"},
        // A lead byte at the very end has no trail byte: it still counts as two.
        {.name = "LoneLeadAtEnd", .text = "ab\xB2", .limit = 3, .cut = "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CutGbk(row.text, row.limit), row.cut);
    }
}

}  // namespace
}  // namespace qelv
