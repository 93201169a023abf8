#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelv {

// GBK bytes and UTF-16 text, converted as code page 936 does (the euro sign at 0x80, the
// user-defined areas in the private use area), so that both systems send the same bytes. The
// window's texts pass through here and nowhere else.
class TextCodec {
public:
    virtual ~TextCodec() = default;

    // Empty when a character has no GBK form; no stand-in is ever taken.
    virtual std::optional<std::string> GbkFromUtf16(std::u16string_view text) const = 0;

    // A byte that starts no GBK character comes out as U+FFFD and the next byte is read afresh, so
    // a lead byte left unfinished at the end shows too.
    virtual std::u16string Utf16FromGbk(std::string_view bytes) const = 0;
};

}  // namespace qelv
