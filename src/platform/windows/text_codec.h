#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelv::win {

// The client's texts are GBK bytes; Windows speaks UTF-16. Code page 936 is named explicitly, so
// the system's own code page does not matter.

// Bytes that are no valid GBK come out as the system's stand-in character.
std::wstring WideFromGbk(std::string_view gbk);

// Empty optional when a character has no GBK form (no best-fit substitutes are taken).
std::optional<std::string> GbkFromWide(std::wstring_view wide);

// Bytes that are no valid UTF-8 come out as replacement characters.
std::wstring WideFromUtf8(std::string_view utf8);

// UTF-8 for output; unpaired surrogates come out as replacement characters.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace qelv::win
