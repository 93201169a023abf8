/*
 * Moves raw bytes through the standard handles, looping over partial transfers, and returns true
 * only when the full amount went through.
 */
#include <windows.h>

#include <algorithm>

#include "platform/standard_streams.h"

namespace qelv {

bool ReadStandardInput(std::size_t count, std::string& into) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const std::size_t start = into.size();
    // Grown up front so that ReadFile writes straight into the string; the resize after the loop
    // cuts it back to what arrived, so a short read still keeps its bytes.
    into.resize(start + count);
    std::size_t got = 0;
    while (got < count && input != nullptr && input != INVALID_HANDLE_VALUE) {
        DWORD read = 0;
        // At most 1 MiB per call, which keeps a size_t count within a DWORD.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - got, 1 << 20));
        if (!::ReadFile(input, into.data() + start + got, chunk, &read, nullptr) || read == 0)
            break;
        got += read;
    }
    into.resize(start + got);
    return got == count;
}

bool WriteStandardOutput(std::string_view bytes) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!::WriteFile(output, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace qelv
