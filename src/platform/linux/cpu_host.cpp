/*
 * Asks the processor, the C library and libuuid for identifying values; the functions share no
 * state.
 */
#include "platform/linux/cpu_host.h"

#include <unistd.h>
#include <uuid/uuid.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qelv {

CpuidRegisters QueryCpuid(std::uint32_t leaf) {
    CpuidRegisters r;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    r = {a, b, c, d};
#else
    (void)leaf;
#endif
    return r;
}

std::optional<std::string> HostName() {
    char buffer[256] = {};
    // One byte is held back, so a name cut at 255 bytes still ends in a zero.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return std::nullopt;
    return std::string(buffer);
}

std::string RandomGuidText() {
    // uuid_generate_random reports no failure: it falls back to its own generator.
    uuid_t guid;
    uuid_generate_random(guid);
    // 36 characters of GUID text and the closing zero.
    char text[37] = {};
    uuid_unparse_upper(guid, text);
    return "{" + std::string(text) + "}";
}

}  // namespace qelv
