#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// The client's texts are GBK bytes; the system names files and hosts in UTF-16. Code page 936 is
// named explicitly, so the system's own code page does not matter.

// Empty when the bytes are no valid GBK.
std::optional<std::wstring> WideFromGbk(std::string_view gbk);

// Empty when a character has no GBK form (no best-fit substitutes are taken).
std::optional<std::string> GbkFromWide(std::wstring_view wide);

// The console's and the message box's text, which comes as UTF-8: bytes that are no valid UTF-8
// come out as replacement characters.
std::wstring WideFromUtf8(std::string_view utf8);

// UTF-8 for output; unpaired surrogates come out as replacement characters.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace qelv
