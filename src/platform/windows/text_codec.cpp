#include "platform/windows/text_codec.h"

#include <windows.h>

#include "core/gbk_bytes.h"
#include "platform/backends.h"

namespace qelv {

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

// Empty when `flags` holds MB_ERR_INVALID_CHARS and a byte is no valid sequence.
std::optional<std::wstring> Widen(UINT codePage, DWORD flags, std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), length, out.data(), size);
    return out;
}

// wchar_t is UTF-16 here.
class WindowsTextCodec final : public TextCodec {
public:
    std::optional<std::string> GbkFromUtf16(std::u16string_view text) const override {
        return GbkFromWide(
            std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
    }

    // The system either puts '?' for a broken sequence or refuses the whole text; so a text that
    // does not convert whole goes one character at a time.
    std::u16string Utf16FromGbk(std::string_view bytes) const override {
        if (const std::optional<std::wstring> whole = WideFromGbk(bytes))
            return std::u16string(whole->begin(), whole->end());
        std::u16string out;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t size = IsGbkLeadByte(bytes[at]) && at + 1 < bytes.size() ? 2 : 1;
            if (const std::optional<std::wstring> character = WideFromGbk(bytes.substr(at, size))) {
                out.append(character->begin(), character->end());
                at += size;
            } else {
                out.push_back(u'\uFFFD');
                ++at;
            }
        }
        return out;
    }
};

}  // namespace

std::unique_ptr<TextCodec> CreateTextCodec() { return std::make_unique<WindowsTextCodec>(); }

// Code page 936 holds U+F8F5 as the single byte 0xFF, which is never part of a two-byte
// character; Wine's copy of the table has it only from the character to the byte, so the byte is
// taken here.
std::optional<std::wstring> WideFromGbk(std::string_view gbk) {
    std::wstring out;
    for (;;) {
        const std::size_t last = gbk.find('\xFF');
        const std::optional<std::wstring> part =
            Widen(kGbk, MB_ERR_INVALID_CHARS, gbk.substr(0, last));
        if (!part) return std::nullopt;
        out += *part;
        if (last == std::string_view::npos) return out;
        out.push_back(L'\xF8F5');
        gbk.remove_prefix(last + 1);
    }
}

std::optional<std::string> GbkFromWide(std::wstring_view wide) {
    BOOL usedDefault = FALSE;
    std::string out = Narrow(kGbk, WC_NO_BEST_FIT_CHARS, wide, &usedDefault);
    if (usedDefault || (out.empty() && !wide.empty())) return std::nullopt;
    return out;
}

std::wstring WideFromUtf8(std::string_view utf8) { return Widen(CP_UTF8, 0, utf8).value_or(L""); }

std::string Utf8FromWide(std::wstring_view wide) { return Narrow(CP_UTF8, 0, wide, nullptr); }

}  // namespace qelv
