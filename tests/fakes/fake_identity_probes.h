#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/identity_probes.h"

namespace qelv::test {

// Identifiers of a made-up machine. Each call is logged by name (and `onCall` runs), so the order
// of the probes can be checked; the probe named in `failing` throws `failure` instead. GUIDs are
// numbered in the system's form, so that each start's differs. With `real`, the identifiers are
// this machine's, but never its Windows directory: no test reaches the user's own folders.
class FakeIdentityProbes : public IdentityProbes {
public:
    std::string NewGuidText() override {
        Note("NewGuidText");
        if (real) return real->NewGuidText();
        char text[40];
        std::snprintf(text, sizeof text, "{00000000-0000-0000-0000-%012d}", ++guids);
        return text;
    }
    std::string GetCpuId() override {
        Note("GetCpuId");
        return real ? real->GetCpuId() : cpu;
    }
    std::string GetDiskId() override {
        Note("GetDiskId");
        return real ? real->GetDiskId() : disk;
    }
    std::string GetNetId() override {
        Note("GetNetId");
        return real ? real->GetNetId() : net;
    }
    std::string GetPcName() override {
        Note("GetPcName");
        return real ? real->GetPcName() : name;
    }
    std::string GetWindowsDir() override {
        Note("GetWindowsDir");
        return windowsDir;
    }
    int GetChassisType() override {
        Note("GetChassisType");
        return real ? real->GetChassisType() : chassis;
    }
    int GetBatteryFlag() override {
        Note("GetBatteryFlag");
        return real ? real->GetBatteryFlag() : batteryFlag;
    }

    std::string cpu = "D-756E6547-6C65746E-49656E69-206A7-1FBAE3FF-BFEBFBFF";
    std::string disk = "  WD-WCC4E1234567";
    std::string net = "00-1A-2B-3C-4D-5E";
    std::string name = "TESTPC";
    std::string windowsDir = "W";
    int chassis = 3;
    int batteryFlag = 128;
    std::string failing;
    std::string failure = "the probe failed";
    int guids = 0;  // GUIDs made so far
    std::vector<std::string> calls;
    std::function<void(std::string_view call)> onCall;
    std::shared_ptr<IdentityProbes> real;

private:
    void Note(const char* call) {
        calls.emplace_back(call);
        if (onCall) onCall(call);
        if (call == failing) throw std::runtime_error(failure);
    }
};

}  // namespace qelv::test
