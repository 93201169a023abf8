#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/text_codec.h"

namespace qelv {

// The protocol and the settings file hold GBK bytes; Qt holds UTF-16. These are the only bridges,
// and they go through the text port.

// The port every bridge asks, handed in once by the start-up before the first window (and before
// any thread that could convert). The one way in: the bridges are free functions that the texts of
// many places pass (boxes, lists, panes, error reports), far from the window's services, and the
// codec of a run never changes.
void UseTextCodec(std::shared_ptr<const TextCodec> codec);

// Empty when the text holds a character that GBK cannot hold.
std::optional<std::string> ToGbk(const QString& text);

// Every sequence of bytes that is no valid GBK comes out as a replacement character (U+FFFD).
QString FromGbk(std::string_view bytes);

// False when there is no port or it cannot convert GBK (a system without the converter): every
// text would come out wrong.
bool GbkAvailable();

}  // namespace qelv
