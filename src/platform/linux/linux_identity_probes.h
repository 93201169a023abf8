#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/identity.h"
#include "platform/backends.h"

namespace qelv {

// Reads sysfs beneath a root folder, so that tests can point it at a fake tree; each probe is
// one call into the unit of its concern.
class LinuxIdentityProbes final : public IdentityProbes {
public:
    // Every member must be set.
    struct Options {
        // "sys/block", "sys/class/net", ... are read beneath this folder.
        std::filesystem::path root;
        // One processor identification leaf.
        std::function<CpuidRegisters(std::uint32_t leaf)> cpuid;
        // "major:minor" of the device that holds "/".
        std::function<std::string()> rootDevice;
        // The host name as the system gives it (UTF-8); nullopt on failure.
        std::function<std::optional<std::string>()> hostName;
    };

    // This machine's: "/", the instruction itself (zeros off x86), stat("/"), gethostname().
    static Options SystemOptions();

    // Throws std::invalid_argument when a member of `options` is not set.
    explicit LinuxIdentityProbes(Options options);

    std::string NewGuidText() override;
    std::string GetCpuId() override;
    std::string GetDiskId() override;
    std::string GetNetId() override;
    std::string GetPcName() override;
    std::string GetWindowsDir() override;
    int GetChassisType() override;
    int GetBatteryFlag() override;

private:
    // The sysfs folder beneath the root.
    std::string Sys() const;

    Options m_options;
};

}  // namespace qelv
