// A picture's structure as read before any decoder is given it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qelv::PictureCheck check =
        qelv::CheckPicture(std::string_view(reinterpret_cast<const char*>(data), size));
    if (check.workBounded && (check.width <= 0 || check.height <= 0)) __builtin_trap();
    return 0;
}
