/*
 * Cuts GBK text by whole characters: limit 2 keeps one byte of "a" plus a pair.
 */
#include "core/gbk_bytes.h"

namespace qelv {

std::string_view CutGbk(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t width = IsGbkLeadByte(text[pos]) ? 2 : 1;
        if (pos + width > limit) break;
        pos += width;
    }
    // A lone lead byte at the end can push pos past the text; substr clamps it.
    return text.substr(0, pos);
}

}  // namespace qelv
