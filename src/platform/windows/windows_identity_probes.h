#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/identity.h"
#include "platform/backends.h"

namespace qelv {

// The probes on Windows, one call into the unit of each concern. Tests may stand in for the two
// sources that differ from machine to machine in ways a test cannot arrange.
class WindowsIdentityProbes final : public IdentityProbes {
public:
    // Every member must be set.
    struct Options {
        // One processor identification leaf.
        std::function<CpuidRegisters(std::uint32_t leaf)> cpuid;
        // The firmware's SMBIOS table ('RSMB'); nothing: no table.
        std::function<std::optional<std::vector<std::uint8_t>>()> smbios;
    };

    // This machine's: the instruction itself and GetSystemFirmwareTable.
    static Options SystemOptions();

    // Throws std::invalid_argument when a member of `options` is not set.
    explicit WindowsIdentityProbes(Options options);

    std::string NewGuidText() override;
    std::string GetCpuId() override;
    std::string GetDiskId() override;
    std::string GetNetId() override;
    std::string GetPcName() override;
    std::string GetWindowsDir() override;
    int GetChassisType() override;
    int GetBatteryFlag() override;

private:
    Options m_options;
};

}  // namespace qelv
