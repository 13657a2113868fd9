// Synchronising ten years of daily weights (3,650) kept in the app group into the health
// store, as on the first authorisation of someone who logged weights without it: the load
// in the preferred unit, one save, and the removal from the app group, with the main queue
// pumped. Reports the milliseconds of one synchronisation beside its floor, and the ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "OstrelKit/weight/WeightManagerMultiStore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/health/HKHealthStore.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr int kWeights = 3650;
// The weights move while the user looks at the permission answer: a second at most.
constexpr double kFloorMilliseconds = 1000;

std::vector<std::shared_ptr<ostrel::LoggedWeight>> tenYears() {
    std::vector<std::shared_ptr<ostrel::LoggedWeight>> weights;
    weights.reserve(kWeights);
    for (int day = 0; day < kWeights; ++day) {
        weights.push_back(std::make_shared<ostrel::LoggedWeight>(
            platform::Date(7e8 + day * 86400.0), 70 + (day % 50) * 0.1,
            ostrel::DataSource::currentApp()));
    }
    return weights;
}

void BM_SyncTenYearsOfWeights(benchmark::State& state) {
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment environment("America/New_York", "en_US");
    auto previous = platform::HKHealthStore::setAuthorizationPrompt(
        [](const auto&, const auto&) { return true; });
    auto hkStore = std::make_shared<ostrel::WeightManagerHealthKitStore>();
    std::promise<ostrel::HKAuthorizationStatus> authorised;
    hkStore->requestAuthorization(
        [&](ostrel::HKAuthorizationStatus status) { authorised.set_value(status); });
    auto answer = authorised.get_future();
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        platform::DispatchQueue::main()->drainOne(std::chrono::milliseconds(10));
    platform::HKHealthStore::setAuthorizationPrompt(previous);
    if (answer.get() != ostrel::HKAuthorizationStatus::sharingAuthorized)
        throw std::runtime_error("the health store refused the benchmark");

    auto udStore = std::make_shared<ostrel::WeightManagerUserDefaultsStore>(false);
    auto store = std::make_shared<ostrel::WeightManagerMultiStore>(hkStore, udStore);
    const auto weights = tenYears();
    double total = 0;
    for (auto _ : state) {
        udStore->addWeights(weights, ostrel::WeightUnit::kilograms, [](ostrel::Success) {});
        const auto start = std::chrono::steady_clock::now();
        store->syncDataIfNeeded();
        while (store->isSynchronizing() || !udStore->weights().empty())
            platform::DispatchQueue::main()->drainOne(std::chrono::milliseconds(1));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    platform::DispatchQueue::main()->drainAll();
    const double milliseconds = total / static_cast<double>(state.iterations());
    state.counters["ms"] = milliseconds;
    state.counters["floor_ms"] = kFloorMilliseconds;
    state.counters["x_floor"] = milliseconds / kFloorMilliseconds;
}
BENCHMARK(BM_SyncTenYearsOfWeights)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
