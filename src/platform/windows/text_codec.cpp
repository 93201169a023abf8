#include "platform/windows/text_codec.h"

#include "core/ports/text_codec.h"

#include <windows.h>

namespace qelv::win {

namespace {

constexpr UINT kGbk = 936;

std::string Narrow(UINT codePage, DWORD flags, std::wstring_view wide, BOOL* usedDefault) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), size, nullptr,
                          usedDefault);
    return out;
}

std::wstring Widen(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), length, out.data(), size);
    return out;
}

// Appends the UTF-16 of `bytes` when all of them are valid code page 936.
bool AppendStrictGbk(std::string_view bytes, std::u16string& out) {
    const int length = static_cast<int>(bytes.size());
    const int size =
        ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(size));
    ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data(), length,
                          reinterpret_cast<wchar_t*>(out.data() + start), size);
    return true;
}

}  // namespace

std::wstring WideFromGbk(std::string_view gbk) { return Widen(kGbk, gbk); }

std::wstring WideFromUtf8(std::string_view utf8) { return Widen(CP_UTF8, utf8); }

std::optional<std::string> GbkFromWide(std::wstring_view wide) {
    BOOL usedDefault = FALSE;
    std::string out = Narrow(kGbk, WC_NO_BEST_FIT_CHARS, wide, &usedDefault);
    if (usedDefault || (out.empty() && !wide.empty())) return std::nullopt;
    return out;
}

std::string Utf8FromWide(std::wstring_view wide) { return Narrow(CP_UTF8, 0, wide, nullptr); }

}  // namespace qelv::win

namespace qelv {

// wchar_t is UTF-16 on Windows.
std::optional<std::string> GbkFromUtf16(std::u16string_view text) {
    return win::GbkFromWide(
        std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
}

// The system alone puts '?' for a broken sequence; so a text that does not convert whole goes one
// character at a time, and a byte that starts no character becomes U+FFFD, the next one read
// afresh, as on Linux.
std::u16string Utf16FromGbk(std::string_view bytes) {
    std::u16string out;
    if (bytes.empty() || win::AppendStrictGbk(bytes, out)) return out;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size() ? 2 : 1;
        if (win::AppendStrictGbk(bytes.substr(at, length), out)) {
            at += length;
        } else {
            out.push_back(u'\uFFFD');
            ++at;
        }
    }
    return out;
}

}  // namespace qelv
