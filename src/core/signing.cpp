/*
 * Hashes the configured constant to hex text and shifts its bytes by ten repeating offsets.
 */
#include "core/signing.h"

#include "core/md5.h"

namespace qelv {

std::string ScrambleText(std::string_view text, const std::array<int, 10>& offsets) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The unsigned sum wraps, so a negative offset works too: 0x30 with -1 gives 0x2F.
        unsigned sum = static_cast<unsigned char>(out[i]) + static_cast<unsigned>(offsets[i % 10]);
        out[i] = static_cast<char>(sum & 0xff);
    }
    return out;
}

std::string SignKey(const Config& config) {
    return ScrambleText(Md5Hex(config.signConstant), config.scrambleOffsets);
}

}  // namespace qelv
