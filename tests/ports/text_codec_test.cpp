/*
 * Checks the text codec in both directions between UTF-16 and GBK with tables of literal rows. The
 * two directions treat trouble differently: encoding refuses the whole text when one character has
 * no GBK form, while decoding puts a replacement character where a byte is broken and goes on.
 */
#include "platform/backends.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace qelv {
namespace {

// Every system's backend holds the same table, code page 936's, so that a client sends the same
// bytes wherever it runs. These rows run against the Linux and the Windows backend.

struct BothWaysRow {
    // Only shown in the failure trace, so spaces and commas are fine here.
    const char* name;
    std::u16string text;
    std::string gbk;
};

TEST(TextCodec, CodePage936BothWays) {
    // The first area spans 6 lead bytes of 94 characters, 564 in all, which is U+E000 to U+E233.
    // In the third, trail bytes jump from 0x7E to 0x80, as 0x7F is no trail byte.
    const BothWaysRow rows[] = {
        {"empty", u"", ""},
        {"ascii", u"build-7", "build-7"},
        {"hanzi", u"\u6D4B\u8BD5", "\xB2\xE2\xCA\xD4"},
        {"euro sign, one byte", u"\u20AC", "\x80"},
        {"trail byte in the ASCII range", u"\u4E02", "\x81\x40"},
        {"middle dot", u"\u00B7", "\xA1\xA4"},
        {"em dash", u"\u2014", "\xA1\xAA"},
        {"first user-defined area", u"\uE000\uE233", "\xAA\xA1\xAF\xFE"},
        {"second user-defined area", u"\uE234\uE4C5", "\xF8\xA1\xFE\xFE"},
        {"third user-defined area across 0x7F", u"\uE504\uE505", "\xA1\x7E\xA1\x80"},
        {"positions GBK leaves empty", u"\uE766\uE843\uE844\uE864",
         "\xA2\xAB\xFE\x7E\xFE\x80\xFE\xA0"},
        {"last single byte", u"\uF8F5", "\xFF"},
    };
    const std::unique_ptr<TextCodec> codec = CreateTextCodec();
    for (const BothWaysRow& row : rows) {
        SCOPED_TRACE(row.name);
        // An absent result never equals an empty string, so the empty row needs a real, empty
        // answer.
        EXPECT_EQ(codec->GbkFromUtf16(row.text), row.gbk);
        EXPECT_EQ(codec->Utf16FromGbk(row.gbk), row.text);
    }
}

TEST(TextCodec, NoStandInForWhatGbkCannotHold) {
    struct Row {
        const char* name;
        std::u16string text;
    };
    // The unpaired surrogate is built from single units because a string literal may not name one.
    // U+E865 is the first code point after the last one held above.
    const Row rows[] = {
        {"emoji", u"pc-\U0001F600"},
        {"hangul", u"\uD55C"},
        {"latin with tilde", u"mu\u00F1oz"},
        {"private use beyond code page 936", u"\uE865"},
        {"tag character", u"a\U000E0001b"},
        {"zero width no-break space", u"a\uFEFFb"},
        {"unpaired surrogate", std::u16string{u'a', static_cast<char16_t>(0xD800), u'b'}},
    };
    const std::unique_ptr<TextCodec> codec = CreateTextCodec();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codec->GbkFromUtf16(row.text), std::nullopt);
    }
}

TEST(TextCodec, EachBrokenByteShowsAsAReplacementCharacter) {
    struct Row {
        const char* name;
        std::string gbk;
        std::u16string text;
    };
    // Only the broken lead byte is used up. In 0x81 0x7F the second byte is no trail byte, so it
    // is read again and stands as itself after U+FFFD.
    const Row rows[] = {
        {"lead byte at the end", "ab\x81", u"ab\uFFFD"},
        {"lead byte before a blank", "a\x81 z", u"a\uFFFD z"},
        {"trail byte 0x7F", "\x81\x7F", u"\uFFFD\x7F"},
        // The 0xFF behind is read afresh: a character of its own.
        {"trail byte 0xFF", "\xAA\xFF", u"\uFFFD\uF8F5"},
        {"euro sign before a two-byte character", "\x80\xD5\xC5", u"\u20AC\u5F20"},
        {"broken and whole together", "\xB2\xE2\xB2", u"\u6D4B\uFFFD"},
    };
    const std::unique_ptr<TextCodec> codec = CreateTextCodec();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codec->Utf16FromGbk(row.gbk), row.text);
    }
}

}  // namespace
}  // namespace qelv
