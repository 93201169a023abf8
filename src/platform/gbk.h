#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// The protocol and the settings file hold GBK bytes; Qt holds UTF-16. These are the only bridges.

// Empty when the text holds a character that GBK cannot hold.
std::optional<std::string> ToGbk(const QString& text);

// Bytes that are no valid GBK come out as replacement characters.
QString FromGbk(std::string_view bytes);

}  // namespace qelv
