#include "platform/linux/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "core/gbk_bytes.h"
#include "platform/backends.h"

namespace qelv {

namespace {

// glibc's "GBK" and "CP936" are the same table: the euro sign at 0x80, but none of the positions
// below.
constexpr const char* kGbk = "GBK";
constexpr const char* kUtf16 = "UTF-16LE";

// Code page 936 (Windows' own, and ICU's) gives every two-byte position that GBK leaves empty a
// character of the private use area, one after the other: the three user-defined areas first,
// then the rest in byte order. No trail byte is 0x7F.
struct UserBlock {
    unsigned char leadFirst;
    unsigned char leadLast;
    unsigned char trailFirst;
    unsigned char trailLast;
    char16_t first;
};

constexpr UserBlock kUserBlocks[] = {
    {0xAA, 0xAF, 0xA1, 0xFE, u'\uE000'}, {0xF8, 0xFE, 0xA1, 0xFE, u'\uE234'},
    {0xA1, 0xA7, 0x40, 0xA0, u'\uE4C6'}, {0xA2, 0xA2, 0xAB, 0xB0, u'\uE766'},
    {0xA2, 0xA2, 0xE3, 0xE4, u'\uE76C'}, {0xA2, 0xA2, 0xEF, 0xF0, u'\uE76E'},
    {0xA2, 0xA2, 0xFD, 0xFE, u'\uE770'}, {0xA4, 0xA4, 0xF4, 0xFE, u'\uE772'},
    {0xA5, 0xA5, 0xF7, 0xFE, u'\uE77D'}, {0xA6, 0xA6, 0xB9, 0xC0, u'\uE785'},
    {0xA6, 0xA6, 0xD9, 0xDF, u'\uE78D'}, {0xA6, 0xA6, 0xEC, 0xED, u'\uE794'},
    {0xA6, 0xA6, 0xF3, 0xF3, u'\uE796'}, {0xA6, 0xA6, 0xF6, 0xFE, u'\uE797'},
    {0xA7, 0xA7, 0xC2, 0xD0, u'\uE7A0'}, {0xA7, 0xA7, 0xF2, 0xFE, u'\uE7AF'},
    {0xA8, 0xA8, 0x96, 0xA0, u'\uE7BC'}, {0xA8, 0xA8, 0xBC, 0xBC, u'\uE7C7'},
    {0xA8, 0xA8, 0xBF, 0xBF, u'\uE7C8'}, {0xA8, 0xA8, 0xC1, 0xC4, u'\uE7C9'},
    {0xA8, 0xA8, 0xEA, 0xFE, u'\uE7CD'}, {0xA9, 0xA9, 0x58, 0x58, u'\uE7E2'},
    {0xA9, 0xA9, 0x5B, 0x5B, u'\uE7E3'}, {0xA9, 0xA9, 0x5D, 0x5F, u'\uE7E4'},
    {0xA9, 0xA9, 0x89, 0x95, u'\uE7E7'}, {0xA9, 0xA9, 0x97, 0xA3, u'\uE7F4'},
    {0xA9, 0xA9, 0xF0, 0xFE, u'\uE801'}, {0xD7, 0xD7, 0xFA, 0xFE, u'\uE810'},
    {0xFE, 0xFE, 0x50, 0xA0, u'\uE815'},
};

// The one single byte beyond ASCII and the euro sign.
constexpr char kLastSingleByte = '\xFF';
constexpr char16_t kLastSingleByteCharacter = u'\uF8F5';

constexpr int TrailIndex(unsigned char trail) { return trail - 0x40 - (trail > 0x7F ? 1 : 0); }

constexpr unsigned char TrailByte(int index) {
    return static_cast<unsigned char>(index + 0x40 + (index >= TrailIndex(0x80) ? 1 : 0));
}

constexpr int Width(const UserBlock& block) {
    return TrailIndex(block.trailLast) - TrailIndex(block.trailFirst) + 1;
}

constexpr int Size(const UserBlock& block) {
    return (block.leadLast - block.leadFirst + 1) * Width(block);
}

constexpr bool FollowEachOther() {
    int next = 0xE000;
    for (const UserBlock& block : kUserBlocks) {
        if (block.first != next) return false;
        next += Size(block);
    }
    return next == 0xE865;
}
static_assert(FollowEachOther(), "the blocks take U+E000 to U+E864 in order, without a gap");

std::optional<char16_t> UserCharacter(std::string_view character) {
    if (character.size() == 1) {
        if (character[0] == kLastSingleByte) return kLastSingleByteCharacter;
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(character[0]);
    const auto trail = static_cast<unsigned char>(character[1]);
    if (trail == 0x7F) return std::nullopt;
    for (const UserBlock& block : kUserBlocks) {
        if (lead < block.leadFirst || lead > block.leadLast || trail < block.trailFirst ||
            trail > block.trailLast)
            continue;
        return static_cast<char16_t>(block.first + (lead - block.leadFirst) * Width(block) +
                                     TrailIndex(trail) - TrailIndex(block.trailFirst));
    }
    return std::nullopt;
}

std::optional<std::string> UserBytes(char16_t character) {
    if (character == kLastSingleByteCharacter) return std::string(1, kLastSingleByte);
    for (const UserBlock& block : kUserBlocks) {
        const int offset = character - block.first;
        if (offset < 0 || offset >= Size(block)) continue;
        return std::string{
            static_cast<char>(block.leadFirst + offset / Width(block)),
            static_cast<char>(TrailByte(TrailIndex(block.trailFirst) + offset % Width(block)))};
    }
    return std::nullopt;
}

// One conversion descriptor, closed with its owner.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Iconv() {
        if (Open()) ::iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Appends what converts of `in` up to the first sequence that is invalid, unconvertible or
    // cut short, and gives how many bytes of `in` that took. These tables keep no shift state, so
    // nothing needs flushing at the end.
    std::size_t AppendUntilRefused(std::string_view in, std::string& out) {
        if (!Open()) return 0;
        // What a refused sequence may have left behind is dropped.
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t start = out.size();
        out.resize(start + in.size() * 2 + 4);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        std::size_t used = start;
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t result = ::iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) continue;
            if (errno != E2BIG) break;
            out.resize(out.size() * 2);
        }
        out.resize(used);
        return in.size() - inLeft;
    }

    // Appends the whole of `in` converted; false, with `out` as it was, when any of it is refused.
    bool Append(std::string_view in, std::string& out) {
        const std::size_t start = out.size();
        if (AppendUntilRefused(in, out) == in.size()) return true;
        out.resize(start);
        return false;
    }

private:
    bool Open() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    iconv_t m_cd;
};

bool Ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool Ascii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

void AppendUtf16(std::string_view bytes, std::u16string& text) {
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                             static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// U+E0000 to U+E007F, which glibc leaves out of the output instead of refusing them.
bool IsTagCharacter(std::u16string_view text, std::size_t at) {
    return text[at] == 0xDB40 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
           text[at + 1] <= 0xDC7F;
}

std::optional<std::string> EncodeGbk(std::u16string_view text) {
    if (Ascii(text)) return std::string(text.begin(), text.end());
    Iconv toGbk(kGbk, kUtf16);
    std::string out;
    // The runs between the characters that glibc's table leaves out go whole.
    std::size_t start = 0;
    for (std::size_t at = 0;; ++at) {
        const bool end = at == text.size();
        const std::optional<std::string> user = end ? std::nullopt : UserBytes(text[at]);
        if (!end && !user && !IsTagCharacter(text, at)) continue;
        if (!toGbk.Append(Utf16Bytes(text.substr(start, at - start)), out)) return std::nullopt;
        if (end) return out;
        if (!user) return std::nullopt;
        out += *user;
        start = at + 1;
    }
}

// A byte that starts no character becomes `broken`, or without one the whole text is refused.
std::optional<std::u16string> DecodeGbk(std::string_view bytes, std::optional<char16_t> broken) {
    if (Ascii(bytes)) return std::u16string(bytes.begin(), bytes.end());
    Iconv fromGbk(kUtf16, kGbk);
    std::u16string text;
    std::string units;
    for (std::size_t at = 0;;) {
        units.clear();
        at += fromGbk.AppendUntilRefused(bytes.substr(at), units);
        AppendUtf16(units, text);
        if (at == bytes.size()) return text;
        // The character glibc's table refused.
        const std::size_t size = IsGbkLeadByte(bytes[at]) && at + 1 < bytes.size() ? 2 : 1;
        if (const std::optional<char16_t> user = UserCharacter(bytes.substr(at, size))) {
            text.push_back(*user);
            at += size;
        } else if (broken) {
            text.push_back(*broken);
            ++at;
        } else {
            return std::nullopt;
        }
    }
}

class LinuxTextCodec final : public TextCodec {
public:
    std::optional<std::string> GbkFromUtf16(std::u16string_view text) const override {
        return EncodeGbk(text);
    }

    std::u16string Utf16FromGbk(std::string_view bytes) const override {
        return DecodeGbk(bytes, u'\uFFFD').value();
    }
};

}  // namespace

std::unique_ptr<TextCodec> CreateTextCodec() { return std::make_unique<LinuxTextCodec>(); }

std::optional<std::string> Utf8FromGbk(std::string_view gbk) {
    if (Ascii(gbk)) return std::string(gbk);
    const std::optional<std::u16string> text = DecodeGbk(gbk, std::nullopt);
    std::string utf8;
    if (!text || !Iconv("UTF-8", kUtf16).Append(Utf16Bytes(*text), utf8)) return std::nullopt;
    return utf8;
}

std::optional<std::string> GbkFromUtf8(std::string_view utf8) {
    if (Ascii(utf8)) return std::string(utf8);
    std::string units;
    if (!Iconv(kUtf16, "UTF-8").Append(utf8, units)) return std::nullopt;
    std::u16string text;
    AppendUtf16(units, text);
    return EncodeGbk(text);
}

}  // namespace qelv
