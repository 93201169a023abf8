#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// GBK and UTF-16 through the system, for a window whose Qt has no GBK converter (Qt for Windows
// built without ICU). Each backend defines them: code page 936 on Windows, iconv on Linux.

// Empty when a character has no GBK form; no stand-in is ever taken.
std::optional<std::string> GbkFromUtf16(std::u16string_view text);

// Bytes that are no valid GBK come out as replacement characters.
std::u16string Utf16FromGbk(std::string_view bytes);

}  // namespace qelv
