/*
 * Byte-level text helpers: Base64 in both directions, percent escaping, replacement and trimming.
 * Each function builds a new string and keeps no state between calls. Both Base64 directions work
 * on groups of up to three bytes held in the low 24 bits of one number.
 */
#include "core/PublicFunc.h"

namespace qelv {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding character is outside the alphabet too, so a "=" anywhere but at the end of the text
// throws.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    throw CodingError();
}

// Decodes 2 to 4 characters into 1 to 3 bytes; the low bits that carry no whole byte are dropped.
void DecodeGroup(std::string_view group, std::string& out) {
    std::uint32_t bits = 0;
    for (char c : group) bits = bits << 6 | static_cast<std::uint32_t>(SextetOf(c));
    // Moves a short group up to the top of the 24 bits, so the shifts below fit each length. "QQ"
    // gives 16 << 6 | 16 = 0x410, then 0x410000, whose top byte is "A".
    bits <<= 6 * (4 - group.size());
    out.push_back(static_cast<char>(bits >> 16));
    if (group.size() > 2) out.push_back(static_cast<char>(bits >> 8 & 0xff));
    if (group.size() > 3) out.push_back(static_cast<char>(bits & 0xff));
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string Base64Encode(std::string_view text) {
    std::string out;
    // Four characters for three bytes or a part of them: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((text.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) {
        // Goes through unsigned char, since a negative char would set the high bits and index
        // outside the alphabet.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k]));
    };
    for (; i + 3 <= text.size(); i += 3) {
        std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.push_back(kAlphabet[v >> 6 & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    std::size_t rest = text.size() - i;
    if (rest == 1) {
        // Eight bits need two characters, the second with four zero bits at its end: "A" becomes
        // "QQ==".
        std::uint32_t v = byte(i) << 16;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.append("==");
    } else if (rest == 2) {
        std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.push_back(kAlphabet[v >> 6 & 63]);
        out.push_back('=');
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') clean.push_back(c);
    }
    std::string out;
    out.reserve(clean.size() / 4 * 3 + 3);
    std::string_view rest = clean;
    // Holds the last group of up to 4 characters back, because padding may stand only there.
    while (rest.size() > 4) {
        DecodeGroup(rest.substr(0, 4), out);
        rest.remove_prefix(4);
    }
    while (!rest.empty() && rest.back() == '=') rest.remove_suffix(1);
    // One character carries 6 bits, too few for a byte.
    if (rest.size() == 1) throw CodingError();
    if (!rest.empty()) DecodeGroup(rest, out);
    return out;
}

std::string QueryEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

std::string ReplaceText(std::string_view source, std::string_view pattern,
                        std::string_view replacement) {
    // An empty pattern is found at every position without moving pos on, so the loop would not
    // end.
    if (pattern.empty()) return std::string(source);
    std::string out;
    out.reserve(source.size());
    std::size_t pos = 0;
    // One pass: the search goes on behind each inserted replacement, so it always ends.
    for (std::size_t hit; (hit = source.find(pattern, pos)) != std::string_view::npos;
         pos = hit + pattern.size()) {
        out.append(source.substr(pos, hit - pos));
        out.append(replacement);
    }
    out.append(source.substr(pos));
    return out;
}

std::string Trim(std::string_view text) {
    // Compared as unsigned, so bytes from 0x80 up are not taken for blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace qelv
