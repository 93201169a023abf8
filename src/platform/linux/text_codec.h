#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// The protocol and the settings file hold GBK bytes; the system's names are UTF-8.

// Empty when the text is no valid UTF-8 or holds a character that GBK cannot hold.
std::optional<std::string> Utf8ToGbk(std::string_view text);

// Empty when the bytes are no valid GBK.
std::optional<std::string> GbkToUtf8(std::string_view bytes);

}  // namespace qelv
