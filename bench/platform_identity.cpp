/*
 * Times the probes that CreateIdentityProbes supplies, in microseconds: four in a row, then the
 * disk and network ones alone, and last the machine type text worked out from them. Each benchmark
 * makes its probe object before its loop, so creating it is not timed and all passes of a run
 * share that one object.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "core/identity.h"
#include "platform/backends.h"

namespace {

// The four probes that every Login press runs.
void BM_LoginProbes(benchmark::State& state) {
    std::unique_ptr<qelv::IdentityProbes> probes = qelv::CreateIdentityProbes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(probes->GetPcName());
        benchmark::DoNotOptimize(probes->GetCpuId());
        benchmark::DoNotOptimize(probes->GetDiskId());
        benchmark::DoNotOptimize(probes->GetNetId());
    }
}
BENCHMARK(BM_LoginProbes)->Unit(benchmark::kMicrosecond);

// Read beside BM_LoginProbes, this shows how much of the four probes' sum the disk takes.
void BM_DiskId(benchmark::State& state) {
    std::unique_ptr<qelv::IdentityProbes> probes = qelv::CreateIdentityProbes();
    for (auto _ : state) benchmark::DoNotOptimize(probes->GetDiskId());
}
BENCHMARK(BM_DiskId)->Unit(benchmark::kMicrosecond);

void BM_NetId(benchmark::State& state) {
    std::unique_ptr<qelv::IdentityProbes> probes = qelv::CreateIdentityProbes();
    for (auto _ : state) benchmark::DoNotOptimize(probes->GetNetId());
}
BENCHMARK(BM_NetId)->Unit(benchmark::kMicrosecond);

void BM_MachineType(benchmark::State& state) {
    std::unique_ptr<qelv::IdentityProbes> probes = qelv::CreateIdentityProbes();
    for (auto _ : state) benchmark::DoNotOptimize(qelv::MachineTypeText(*probes));
}
BENCHMARK(BM_MachineType)->Unit(benchmark::kMicrosecond);

}  // namespace
