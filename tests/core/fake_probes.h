#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/identity_probes.h"

namespace qelv::test {

// Identifiers of a made-up machine. Each call is logged by name, so the order of the probes can
// be checked; a probe named in `failing` throws instead.
class FakeProbes final : public IdentityProbes {
public:
    std::string guid = "{G}";
    std::string cpuId = "CPU";
    std::string diskId = "DISK";
    std::string netId = "00-11-22-33-44-55";
    std::string pcName = "PC";
    std::string windowsDir = "W";
    int chassis = 3;
    int batteryFlag = 128;
    std::string failing;
    std::vector<std::string> calls;

    std::string NewGuidText() override { return Note("NewGuidText", guid); }
    std::string GetCpuId() override { return Note("GetCpuId", cpuId); }
    std::string GetDiskId() override { return Note("GetDiskId", diskId); }
    std::string GetNetId() override { return Note("GetNetId", netId); }
    std::string GetPcName() override { return Note("GetPcName", pcName); }
    std::string GetWindowsDir() override { return Note("GetWindowsDir", windowsDir); }
    int GetChassisType() override {
        Note("GetChassisType", "");
        return chassis;
    }
    int GetBatteryFlag() override {
        Note("GetBatteryFlag", "");
        return batteryFlag;
    }

private:
    std::string Note(const std::string& name, const std::string& value) {
        calls.push_back(name);
        if (name == failing) throw std::runtime_error(name);
        return value;
    }
};

}  // namespace qelv::test
