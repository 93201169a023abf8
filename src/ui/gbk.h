#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// The protocol and the settings file hold GBK bytes; Qt holds UTF-16. These are the only bridges.

// Empty when the text holds a character that GBK cannot hold.
std::optional<std::string> ToGbk(const QString& text);

// Every sequence of bytes that is no valid GBK comes out as a replacement character (U+FFFD).
QString FromGbk(std::string_view bytes);

// False when neither this Qt (one built without ICU has no GBK) nor the system can convert GBK:
// every text would come out empty.
bool GbkAvailable();

}  // namespace qelv
