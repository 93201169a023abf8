/*
 * Two independent helpers that keep no state: one runs the CPUID instruction through whichever
 * intrinsic the compiler offers, the other turns a freshly made GUID into narrow text.
 */
#include "platform/windows/cpu_host.h"

#include <objbase.h>

#include <iterator>
#include <system_error>

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace qelv {

CpuidRegisters QueryCpuid(std::uint32_t leaf) {
#if defined(_MSC_VER)
    int r[4] = {};
    // Fills r in the order EAX, EBX, ECX, EDX, as the other branch does.
    __cpuid(r, static_cast<int>(leaf));
    return {static_cast<std::uint32_t>(r[0]), static_cast<std::uint32_t>(r[1]),
            static_cast<std::uint32_t>(r[2]), static_cast<std::uint32_t>(r[3])};
#else
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    return {a, b, c, d};
#endif
}

std::string RandomGuidText() {
    GUID guid{};
    const HRESULT result = ::CoCreateGuid(&guid);
    if (FAILED(result))
        throw std::system_error(static_cast<int>(result), std::system_category(),
                                "No GUID could be made");
    wchar_t text[128] = {};
    const int length = ::StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    // The registry form is plain ASCII.
    std::string out;
    // The length counts the terminating null, so the loop stops one short: 39 gives 38 characters,
    // braces included.
    for (int i = 0; i + 1 < length; ++i) out += static_cast<char>(text[i]);
    return out;
}

}  // namespace qelv
