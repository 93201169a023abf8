#include <benchmark/benchmark.h>

#include <string>

#include "core/identity.h"

namespace {

void BM_ComposePcId(benchmark::State& state) {
    const std::string guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    const std::string time = "2024/1/5 9:03:07";
    const qelv::TextProbe cpu = [] {
        return std::string("D-756E6547-6C65746E-49656E69-206A7-1FBAE3FF-BFEBFBFF");
    };
    const qelv::TextProbe disk = [] { return std::string("     WD-WCC4N1234567"); };
    const qelv::TextProbe net = [] { return std::string("00-1A-2B-3C-4D-5E"); };
    for (auto _ : state) benchmark::DoNotOptimize(qelv::ComposePcId(guid, time, cpu, disk, net));
}
BENCHMARK(BM_ComposePcId);

}  // namespace
