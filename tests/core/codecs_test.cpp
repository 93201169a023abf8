/*
 * Checks the small text and byte functions that requests are built from: MD5, Base64, query
 * escaping, the offset scramble, the signing key, replacement and trimming. Most tests are tables
 * of input and expected output, with published vectors where a standard has them. The functions
 * work on bytes and not on characters, so many rows hold zero bytes or bytes above 0x7F. Inputs
 * with a zero byte are std::string literals, because a plain C string would end there.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PublicFunc.h"
#include "core/md5.h"
#include "core/signing.h"

namespace qelv {
namespace {

using namespace std::string_literals;

struct Md5Row {
    const char* name;
    // A std::string and not a pointer, so that the row with a zero byte keeps its full three
    // bytes.
    std::string input;
    const char* hex;
};

TEST(Md5Hex, Rfc1321TestSuite) {
    const Md5Row rows[] = {
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"alnum", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"digits80",
         "1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // A GBK character is digested as its two bytes; a zero byte is digested too.
        {"gbk", "\xD5\xC5", "3ae0b2f5ac71b5f442db4d5f2c3b4120"},
        {"zero byte", "a\0b"s, "70350f6027bce3713f6b76473084309b"},
        // 55, 56 and 64 bytes cross the padding boundaries.
        {"55", std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {"56", std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {"64", std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    // Each digest is compared as 32 lower-case hex digits, so upper-case output would fail too.
    for (const Md5Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Md5Hex(row.input), row.hex);
    }
}

TEST(Base64Encode, Rfc4648Vectors) {
    const std::pair<const char*, const char*> rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : rows) {
        SCOPED_TRACE(plain);
        // Each pair is checked in both directions, so the decoder is also tested against the
        // published text and not just against this encoder.
        EXPECT_EQ(Base64Encode(plain), coded);
        EXPECT_EQ(Base64Decode(coded), plain);
    }
}

TEST(Base64, RoundTripOfEveryLengthIsOneLine) {
    std::string bytes;
    // The string grows by one byte at the end of each pass, so pass n tests exactly n bytes,
    // beginning with none.
    for (int n = 0; n <= 400; ++n) {
        SCOPED_TRACE(n);
        std::string coded = Base64Encode(bytes);
        // Each group of three bytes, full or not, takes four characters: 4 bytes give (4 + 2) / 3
        // * 4 = 8.
        EXPECT_EQ(coded.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(coded.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Base64Decode(coded), bytes);
        // Because 151 is odd, the values repeat only after 256 steps, so the longer strings
        // contain every byte value.
        bytes.push_back(static_cast<char>((n * 151 + 7) & 0xff));
    }
}

struct DecodeRow {
    const char* name;
    std::string input;
    // When this is true the decoder must throw and `output` is not looked at. The defaults let a
    // row name just what matters to it.
    bool fails = false;
    std::string output{};
};

TEST(Base64Decode, Rules) {
    // Line breaks are skipped before the characters are grouped, so "=" and "===" on two lines
    // count as four. Padding may be left out, but a single leftover character carries too few bits
    // for a byte and is an error. In "Zh==" the low bits of the second character are ignored,
    // which gives the same "f" as "Zg==".
    const DecodeRow rows[] = {
        {.name = "CR LF breaks", .input = "Zm9v\r\nYmFy", .output = "foobar"},
        {.name = "CR alone", .input = "Zm9v\rYmFy", .output = "foobar"},
        {.name = "LF alone", .input = "Zm\n9vYm\nFy\n", .output = "foobar"},
        {.name = "two chars and two =", .input = "Zg==", .output = "f"},
        {.name = "two chars without padding", .input = "Zg", .output = "f"},
        {.name = "three chars", .input = "Zm8", .output = "fo"},
        {.name = "unused low bits ignored", .input = "Zh==", .output = "f"},
        {.name = "padding longer than needed in last group", .input = "Zm8==", .fails = true},
        {.name = "= inside", .input = "Zm=9vYmFy", .fails = true},
        {.name = "= inside last group", .input = "Zg=A", .fails = true},
        {.name = "space", .input = "Zm9v YmFy", .fails = true},
        {.name = "dash", .input = "Zm9v-mFy", .fails = true},
        {.name = "underscore", .input = "Zm9v_mFy", .fails = true},
        {.name = "one character left over", .input = "Zm9vY", .fails = true},
        {.name = "single character", .input = "Z", .fails = true},
        {.name = "single character and padding", .input = "Z===", .fails = true},
        {.name = "six =", .input = "Zg======", .fails = true},
        {.name = "byte 0x80", .input = "Zm9\x80", .fails = true},
        {.name = "byte 0xFF", .input = "\xFFm9v", .fails = true},
        {.name = "empty", .input = ""},
        {.name = "only line breaks", .input = "\r\n\n\r"},
        {.name = "four =", .input = "===="},
        {.name = "four = and breaks", .input = "=\r\n==="},
        {.name = "five =", .input = "=====", .fails = true},
    };
    for (const DecodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.fails) {
            try {
                Base64Decode(row.input);
                // Reached when nothing was thrown. It records a failure without leaving the loop,
                // so the remaining rows still run.
                ADD_FAILURE() << "no error";
            } catch (const CodingError& e) {
                // The exact text is part of what is tested, which is why the error is caught here;
                // an exception of another type would fail the test.
                EXPECT_STREQ(e.what(), "Coding table entry not found.");
            }
        } else {
            EXPECT_EQ(Base64Decode(row.input), row.output);
        }
    }
}

TEST(QueryEscape, KeepsOnlyUnreservedBytes) {
    // Escapes use upper-case hex, and a space becomes "%20" and not "+". A two-byte character is
    // escaped byte by byte.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {" ", "%20"},
        {"%", "%25"},
        {"a+b&c=d?e/f", "a%2Bb%26c%3Dd%3Fe%2Ff"},
        {"*#<>", "%2A%23%3C%3E"},
        {"\xD5\xC5", "%D5%C5"},
        {"\x01\x7F", "%01%7F"},
        {"x\0y"s, "x%00y"},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(QueryEscape(in), out);
    }
}

TEST(ScrambleText, AddsOffsetsInACycleAndWraps) {
    const std::array<int, 10> offsets{1, 2, 3, 4, 5, 6, 7, 8, 9, 250};
    EXPECT_EQ(ScrambleText("", offsets), "");
    // The tenth letter gets 65 + 250 = 315, which wraps to 59, a semicolon. The eleventh starts
    // the offsets over and is "B" again, like the first.
    EXPECT_EQ(ScrambleText("AAAAAAAAAAA", offsets), "BCDEFGHIJ;B");
    EXPECT_EQ(ScrambleText("\xFF", offsets), "\x00"s);
    // 0xFF + first offset wraps to first offset - 1.
    const std::array<int, 10> big{300, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // An offset may itself exceed a byte: 255 + 300 = 555, which leaves 43 after wrapping.
    EXPECT_EQ(ScrambleText("\xFF", big), std::string(1, static_cast<char>(300 - 1 - 256)));
    EXPECT_EQ(ScrambleText("a\0b"s, offsets).size(), 3u);
}

TEST(SignKey, IsTheScrambledDigestOfTheConstant) {
    Config config;
    config.signConstant = "0123456789ab";
    config.scrambleOffsets = {1, 2, 3, 4, 5, 6, 7, 8, 9, 250};
    // Worked out with a second implementation.
    const unsigned char expected[] = {0x63, 0x38, 0x33, 0x67, 0x3a, 0x38, 0x69, 0x6e,
                                      0x3d, 0x32, 0x35, 0x3b, 0x33, 0x3a, 0x3c, 0x6c,
                                      0x37, 0x6a, 0x3e, 0x31, 0x64, 0x3a, 0x65, 0x68,
                                      0x38, 0x36, 0x40, 0x40, 0x3e, 0x2e, 0x37, 0x38};
    // The length is given because the array has no closing zero. It is 32, one byte for each hex
    // digit of an MD5 digest, as scrambling keeps the length.
    EXPECT_EQ(SignKey(config), std::string(reinterpret_cast<const char*>(expected), 32));
}

TEST(ReplaceText, OnePassLeftToRight) {
    struct Row {
        const char* name;
        std::string source, pattern, replacement, out;
    };
    // Replaced text is not searched again: turning "." into ".." gives two dots for each one,
    // where a second look would never end. An empty pattern leaves the source as it is.
    const Row rows[] = {
        {"mac", "00:1A:2B", ":", "-", "00-1A-2B"},
        {"absent", "abc", "x", "y", "abc"},
        {"case differs", "Host.Example", "host", "x", "Host.Example"},
        {"inside a query", "http://m.ex/p?h=m.ex", "m.ex", "t.ex", "http://t.ex/p?h=t.ex"},
        {"replacement holds the pattern", "a.b.c", ".", "..", "a..b..c"},
        {"empty pattern", "abc", "", "x", "abc"},
        {"to empty", "a-b-c", "-", "", "abc"},
        {"zero bytes", "a\0b\0"s, "\0"s, "0", "a0b0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReplaceText(row.source, row.pattern, row.replacement), row.out);
    }
}

TEST(Trim, RemovesBytesUpToSpaceOnly) {
    EXPECT_EQ(Trim(" \t\r\n\0abc \x01"s), "abc");
    // Bytes from 0x7F up stay. They have to be compared as unsigned values: where char is signed,
    // 0xA1 is negative and would count as below a space, which could cut a two-byte character in
    // half.
    EXPECT_EQ(Trim("\x7F x \xA1"), "\x7F x \xA1");
    EXPECT_EQ(Trim("   "), "");
}

}  // namespace
}  // namespace qelv
