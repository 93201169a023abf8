#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qelv {

// Raised by Base64Decode on a damaged text.
class CodingError : public std::runtime_error {
public:
    CodingError() : std::runtime_error("Coding table entry not found.") {}
};

// RFC 4648 Base64 in one line, with padding.
std::string Base64Encode(std::string_view text);

// Decodes Base64; CR and LF are ignored and trailing "=" of the final group removed.
// Throws CodingError on a character outside the alphabet or a single character left over.
std::string Base64Decode(std::string_view text);

// Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX (upper-case hex).
std::string QueryEscape(std::string_view text);

// Replaces every occurrence of `pattern`, in one pass from left to right.
std::string ReplaceText(std::string_view source, std::string_view pattern,
                        std::string_view replacement);

// Removes leading and trailing bytes 0x00 to 0x20.
std::string Trim(std::string_view text);

}  // namespace qelv
