#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelv {

// The longest start of a GBK text that fits in `limit` bytes without splitting a double-byte
// character (a lead byte is 0x81 or above).
std::string CutGbk(std::string_view text, std::size_t limit);

}  // namespace qelv
