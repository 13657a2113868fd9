// The widget and the program reach the shared suite on every access and read a few records,
// so reaching it and reading are the paths that matter. Opening a new object is there to show
// what one connection per suite saves; writing is there for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr const char* kSuite = "group.bench.defaults";
// Reaching the shared suite may cost a few reads, never an open.
constexpr double kSharedSuiteTargetRatio = 3.0;

platform::PropertyListValue sampleRecord() {
    return platform::Data::fromString(std::string(600, 'x'));
}

void BM_OpenSuite(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    platform::UserDefaults::suite(kSuite)->set(sampleRecord(), "record");
    for (auto _ : state) benchmark::DoNotOptimize(platform::UserDefaults::suite(kSuite));
}
BENCHMARK(BM_OpenSuite);

void BM_SharedSuite(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    platform::UserDefaults::sharedSuite(kSuite)->set(sampleRecord(), "record");
    for (auto _ : state) benchmark::DoNotOptimize(platform::UserDefaults::sharedSuite(kSuite));
}
BENCHMARK(BM_SharedSuite);

void BM_ReadData(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    auto defaults = platform::UserDefaults::suite(kSuite);
    defaults->set(sampleRecord(), "record");
    for (auto _ : state) benchmark::DoNotOptimize(defaults->data("record"));
}
BENCHMARK(BM_ReadData);

void BM_WriteData(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    auto defaults = platform::UserDefaults::suite(kSuite);
    platform::PropertyListValue record = sampleRecord();
    for (auto _ : state) defaults->set(record, "record");
}
BENCHMARK(BM_WriteData);

}  // namespace

int main(int argc, char** argv) {
    bench_support::RecordingReporter reporter;
    if (!bench_support::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* figure : {"BM_SharedSuite", "BM_OpenSuite"}) {
        const auto times =
            bench_support::figureAndFloor(reporter.realSeconds, figure, "BM_ReadData");
        if (!times || times->floor <= 0) continue;
        std::printf("%-14s %.2f us / BM_ReadData %.2f us = %.2f%s\n", figure, times->figure * 1e6,
                    times->floor * 1e6, times->ratio(),
                    std::string(figure) == "BM_SharedSuite"
                        ? bench_support::targetMark(times->ratio(), kSharedSuiteTargetRatio)
                        : "");
    }
    return 0;
}
