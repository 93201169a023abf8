/*
 * Cuts GBK text by stepping over whole characters, and returns a copy that does not depend on the
 * argument's storage.
 */
#include "core/gbk_text.h"

namespace qelv {

std::string CutGbk(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t width = static_cast<unsigned char>(text[pos]) >= 0x81 ? 2 : 1;
        if (pos + width > limit) break;
        pos += width;
    }
    return std::string(text.substr(0, pos));
}

}  // namespace qelv
