#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// The client's texts are GBK bytes; the system names files and hosts in UTF-8. Both ways follow
// the text port's table (code page 936), so a name typed in the window names the same file here.

// Empty when the bytes are no valid GBK.
std::optional<std::string> Utf8FromGbk(std::string_view gbk);

// Empty when the text is no valid UTF-8 or holds a character that GBK cannot hold.
std::optional<std::string> GbkFromUtf8(std::string_view utf8);

}  // namespace qelv
