// The widget opens the shared suite afresh on every access and reads a few records, so
// opening and reading are the paths that matter; writing is there for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr const char* kSuite = "group.bench.defaults";

platform::PropertyListValue sampleRecord() {
    return platform::Data::fromString(std::string(600, 'x'));
}

void BM_OpenSuite(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    platform::UserDefaults::suite(kSuite)->set(sampleRecord(), "record");
    for (auto _ : state) benchmark::DoNotOptimize(platform::UserDefaults::suite(kSuite));
}
BENCHMARK(BM_OpenSuite);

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

BENCHMARK_MAIN();
