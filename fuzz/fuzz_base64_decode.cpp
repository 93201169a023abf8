#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PublicFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        std::string bytes = qelv::Base64Decode(text);
        // Whatever decodes must encode back to something that decodes to the same bytes.
        if (qelv::Base64Decode(qelv::Base64Encode(bytes)) != bytes) __builtin_trap();
    } catch (const qelv::CodingError&) {
    }
    return 0;
}
