#include "core/gbk_bytes.h"

namespace qelv {

bool IsGbkLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

std::string_view CutGbk(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t width = IsGbkLeadByte(text[pos]) ? 2 : 1;
        if (pos + width > limit) break;
        pos += width;
    }
    return text.substr(0, pos);
}

}  // namespace qelv
