/*
 * Times qelv::ComposePcId on one fixed GUID and time text, with a probe object that answers in
 * constants. Inputs and probes are built before the loop, so an iteration holds the call alone,
 * and DoNotOptimize keeps its unused result from being optimised away.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/identity.h"

namespace {

// A machine whose probes answer at once, so only the composing is measured.
class FixedProbes final : public qelv::IdentityProbes {
public:
    std::string NewGuidText() override { return "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"; }
    std::string GetCpuId() override {
        return "D-756E6547-6C65746E-49656E69-206A7-1FBAE3FF-BFEBFBFF";
    }
    // The leading blanks belong to the answer, so ComposePcId receives them too.
    std::string GetDiskId() override { return "     WD-WCC4N1234567"; }
    std::string GetNetId() override { return "00-1A-2B-3C-4D-5E"; }
    std::string GetPcName() override { return "HOST"; }
    std::string GetWindowsDir() override { return "W"; }
    int GetChassisType() override { return 3; }
    int GetBatteryFlag() override { return 128; }
};

void BM_ComposePcId(benchmark::State& state) {
    const std::string guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    const std::string time = "2024/1/5 9:03:07";
    FixedProbes probes;
    for (auto _ : state) benchmark::DoNotOptimize(qelv::ComposePcId(guid, time, probes));
}
BENCHMARK(BM_ComposePcId);

}  // namespace
