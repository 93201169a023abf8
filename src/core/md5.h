#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qelv {

// The RFC 1321 digest of the bytes of `text`.
std::array<std::uint8_t, 16> Md5Digest(std::string_view text);

// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);

}  // namespace qelv
