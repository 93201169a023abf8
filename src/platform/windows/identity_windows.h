#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/identity.h"
#include "platform/identity.h"

namespace qelv {

// The probes on Windows. Tests may stand in for the two sources that differ from machine to
// machine in ways a test cannot arrange.
class WindowsIdentityProbes final : public IdentityProbes {
public:
    struct Options {
        // One processor identification leaf; empty: the instruction itself.
        std::function<CpuidRegisters(std::uint32_t leaf)> cpuid;
        // The firmware's SMBIOS table ('RSMB'); empty: GetSystemFirmwareTable. Nothing: no table.
        std::function<std::optional<std::vector<std::uint8_t>>()> smbios;
    };

    WindowsIdentityProbes();
    explicit WindowsIdentityProbes(Options options);

    std::string NewGuidText() override;
    std::string GetCpuId() override;
    std::string GetDiskId() override;
    std::string GetNetId() override;
    std::string GetPcName() override;
    std::string GetWindowsDir() override;
    int GetChassisType() override;
    int GetBatteryFlag() override;

    // The steps of GetNetId and GetDiskId, each on its own.
    static std::string MacByNetbios();
    static std::string MacByAdapterList();
    static std::optional<std::string> SerialBySmart();
    static std::string SerialByStorageProperty();

private:
    Options m_options;
};

}  // namespace qelv
