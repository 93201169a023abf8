#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/config.h"

namespace qelv {

// Adds the offsets, cycling through the ten, to each byte (mod 256).
std::string ScrambleText(std::string_view text, const std::array<int, 10>& offsets);

// ScrambleText(Md5Hex(signing constant)): 32 bytes, never sent, shown or stored.
std::string SignKey(const Config& config);

}  // namespace qelv
