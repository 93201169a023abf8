#include "platform/linux/text_codec.h"

#include "core/ports/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace qelv {

namespace {

// glibc's "GBK" and "CP936" are the same table; it holds the euro sign at 0x80 but none of the
// user-defined areas.
constexpr const char* kGbk = "GBK";

bool Ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The whole input converted, or nothing on any invalid or unconvertible sequence.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    const iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: an invalid, unconvertible or cut-short sequence. The tables keep no
        // shift state, so nothing needs flushing at the end either.
        ok = false;
        break;
    }
    ::iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(used);
    return out;
}

// U+E0000 to U+E007F, which glibc leaves out of the output instead of refusing them.
bool HasTagCharacter(std::string_view text) {
    return text.find("\xF3\xA0\x80") != text.npos || text.find("\xF3\xA0\x81") != text.npos;
}

}  // namespace

std::optional<std::string> Utf8ToGbk(std::string_view text) {
    if (Ascii(text)) return std::string(text);
    if (HasTagCharacter(text)) return std::nullopt;
    return Convert(kGbk, "UTF-8", text);
}

std::optional<std::string> GbkToUtf8(std::string_view bytes) {
    if (Ascii(bytes)) return std::string(bytes);
    return Convert("UTF-8", kGbk, bytes);
}

}  // namespace qelv

namespace qelv {

// Qt's own converter serves the window here; these serve a Qt built without one.
std::optional<std::string> GbkFromUtf16(std::u16string_view text) {
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    const std::optional<std::string> utf8 = Convert("UTF-8", "UTF-16LE", bytes);
    if (!utf8) return std::nullopt;
    return Utf8ToGbk(*utf8);
}

std::u16string Utf16FromGbk(std::string_view bytes) {
    std::u16string text;
    // Each byte that is no part of a GBK sequence becomes one replacement character.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t size = static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : 2;
        const std::optional<std::string> wide =
            Convert("UTF-16LE", kGbk, bytes.substr(at, std::min(size, bytes.size() - at)));
        if (!wide) {
            text.push_back(u'\xFFFD');
            ++at;
            continue;
        }
        text.append(reinterpret_cast<const char16_t*>(wide->data()), wide->size() / 2);
        at += size;
    }
    return text;
}

}  // namespace qelv
