/*
 * Feeds arbitrary bytes to ParseCommandList and traps if the returned names and values together
 * are longer than the list itself.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view list(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const qelv::Command& c : qelv::ParseCommandList(list))
        total += c.name.size() + c.value.size();
    if (total > list.size()) __builtin_trap();
    return 0;
}
