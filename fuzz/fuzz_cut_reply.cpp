/*
 * Traps when the reply that CutReply takes out of arbitrary bytes is longer than the page itself.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view page(reinterpret_cast<const char*>(data), size);
    std::string reply = qelv::CutReply(page);
    if (reply.size() > page.size()) __builtin_trap();
    return 0;
}
