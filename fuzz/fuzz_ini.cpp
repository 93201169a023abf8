/*
 * Traps unless arbitrary bytes parsed as INI are written back unchanged and a value set afterwards
 * survives another round.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qelv::IniFile ini = qelv::IniFile::Parse(bytes);
    // An untouched file is written back byte for byte.
    if (ini.Serialize() != bytes) __builtin_trap();
    // The results are dropped: these lookups only have to return on whatever was parsed.
    ini.ReadInteger("setup", "count", 0);
    ini.ReadString("NavigateType", "selected", "");
    ini.WriteString("setup", "user", "x");
    if (qelv::IniFile::Parse(ini.Serialize()).ReadString("setup", "user", "") != "x")
        __builtin_trap();
    return 0;
}
