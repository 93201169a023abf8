#pragma once

#include <string>

namespace qelv {

// The machine's identifiers. Every call asks the machine again; nothing is remembered.
// Texts are GBK bytes (ASCII for the GUID, processor and MAC texts).
class IdentityProbes {
public:
    virtual ~IdentityProbes() = default;

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case. Throws std::system_error when no
    // GUID can be made; the only probe that raises.
    virtual std::string NewGuidText() = 0;
    // Seven upper-case hexadecimal fields joined by "-".
    virtual std::string GetCpuId() = 0;
    // 0 to 20 bytes of the first disk's serial number; empty when it cannot be read.
    virtual std::string GetDiskId() = 0;
    // "00-1A-2B-3C-4D-5E", or the system's address with "-" for ":", or "mac not found".
    virtual std::string GetNetId() = 0;
    // 0 to 15 bytes; empty on failure.
    virtual std::string GetPcName() = 0;
    // The system folder the settings file was named after, as GBK text; empty on failure, and
    // when the path is longer than 253 bytes or holds a character GBK cannot hold.
    virtual std::string GetWindowsDir() = 0;
    // The SMBIOS chassis type of the system enclosure; 2 when there is none.
    virtual int GetChassisType() = 0;
    // The battery flag byte: 1 high, 2 low, 4 critical, +8 charging, 0 neither high nor low,
    // 128 no system battery, 255 unknown.
    virtual int GetBatteryFlag() = 0;
};

}  // namespace qelv
