#pragma once

#include <string_view>

namespace qelv {

// GBK text as bytes: a lead byte from 0x81 to 0xFE starts a two-byte character, every other byte
// stands alone. The trail byte can lie in the ASCII range, so byte-wise rules must skip it.

// Inline: the settings file's name folding asks it for every byte.
inline bool IsGbkLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

// The longest start of `text` of at most `limit` bytes that splits no two-byte character.
std::string_view CutGbk(std::string_view text, std::size_t limit);

}  // namespace qelv
