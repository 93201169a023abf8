#include "platform/linux/text_codec.h"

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
