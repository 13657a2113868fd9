// Loading ten years of daily weights (3,650 body-mass samples) from the health store, as
// the weight chart does: the query, the hidden-weight filter and the records in pounds.
// Reports the milliseconds of one load beside the floor it must stay under, and the ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "OstrelKit/weight/WeightManagerHealthKitStore.h"
#include "platform/health/HKHealthStore.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr int kSamples = 3650;
// The chart should appear at once: well under the tenth of a second a tap may take.
constexpr double kFloorMilliseconds = 50;

platform::HKQuantityType bodyMass() {
    return *platform::HKQuantityType::quantityType(platform::HKQuantityTypeIdentifierBodyMass);
}

void fill(platform::HKHealthStore& health) {
    auto previous = platform::HKHealthStore::setAuthorizationPrompt(
        [](const auto&, const auto&) { return true; });
    std::promise<bool> authorised;
    health.requestAuthorization(
        {bodyMass()}, {bodyMass()},
        [&](bool success, platform::HKErrorPointer) { authorised.set_value(success); });
    const bool granted = authorised.get_future().get();
    platform::HKHealthStore::setAuthorizationPrompt(previous);
    if (!granted) throw std::runtime_error("the health store refused the benchmark");

    std::vector<platform::HKQuantitySample> samples;
    samples.reserve(kSamples);
    for (int day = 0; day < kSamples; ++day) {
        const platform::Date at(7e8 + day * 86400.0 + 8 * 3600);
        samples.emplace_back(
            bodyMass(),
            platform::HKQuantity(platform::HKUnit::gramUnit(platform::HKMetricPrefix::kilo),
                                 70 + (day % 50) * 0.1),
            at, at);
    }
    std::promise<bool> saved;
    health.save(std::move(samples),
                [&](bool success, platform::HKErrorPointer) { saved.set_value(success); });
    if (!saved.get_future().get()) throw std::runtime_error("the samples were not saved");
}

void BM_LoadTenYearsOfWeights(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment environment("America/New_York", "en_US");
    auto health =
        std::make_shared<platform::HKHealthStore>(platform::HKSource{"Ostrel", "app.Ostrel"});
    fill(*health);
    auto store = std::make_shared<ostrel::WeightManagerHealthKitStore>(health);

    std::size_t loaded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::promise<std::size_t> done;
        store->loadWeights(ostrel::WeightUnit::pounds, ostrel::DaysInPast::max(),
                           platform::Date(1e9),
                           [&](auto weights) { done.set_value(weights.size()); });
        loaded = done.get_future().get();
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        static_cast<double>(state.iterations());
    if (loaded != kSamples) state.SkipWithError("not every sample was loaded");
    state.counters["ms"] = milliseconds;
    state.counters["floor_ms"] = kFloorMilliseconds;
    state.counters["x_floor"] = milliseconds / kFloorMilliseconds;
}
BENCHMARK(BM_LoadTenYearsOfWeights)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
