// Weight storage and import at the scale of years of daily weights: adding one weight to a
// stored list of 10,000 (each change reads, decodes, re-encodes and compares the whole
// list), and importing a CSV text of 10,000 rows into an empty store. Each figure is printed
// beside its floor, the bare work no implementation can skip (encoding the list, parsing the
// CSV), and the ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BestTime.h"
#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightCSV.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

using Weights = std::vector<std::shared_ptr<ostrel::LoggedWeight>>;

constexpr int kCount = 10000;

// Gives the same list for the same count, with weights from 70.0 to 79.9 repeating every 100 days.
// Two of three source names hold a comma and quotes, so the CSV made from them needs quoting and
// the parser has to undo it.
Weights dailyWeights(int count) {
    Weights weights;
    weights.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        weights.push_back(std::make_shared<ostrel::LoggedWeight>(
            platform::Date(700000000.0 + 86400.0 * i + 0.25), 70.0 + (i % 100) * 0.1,
            ostrel::DataSource{i % 3 == 0 ? "Health" : "Scale, \"Pro\"", "com.example.scale"}));
    }
    return weights;
}

// The list is stored before timing starts and grows by one with each iteration, so the mean covers
// adds to slightly more than 10,000 weights.
void BM_AddOneWeightToTenThousand(benchmark::State& state) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    platform::testing::ScopedDataHome home;
    ostrel::WeightManagerUserDefaultsStore store(false);
    store.addWeights(dailyWeights(kCount), ostrel::WeightUnit::kilograms, [](ostrel::Success) {});

    // The floor encodes 10,001 weights, the length of the list after the first add.
    auto listAfterOneMore = dailyWeights(kCount + 1);
    const double floor = bench_support::bestSeconds(
        [&] { benchmark::DoNotOptimize(platform::JSONEncoder().encode(listAfterOneMore)); });

    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Each date is new: i moves on by a second, and whole seconds cannot meet the stored
        // dates, which all end in a quarter. The dates also fall inside the list, which runs from
        // 700,000,000 to about 1,563,900,000, and not at its end.
        const auto weight = std::make_shared<ostrel::LoggedWeight>(
            platform::Date(1e9 + i++), 71.5, ostrel::DataSource{"Health", "h"});
        store.addWeights({weight}, ostrel::WeightUnit::kilograms,
                         [](ostrel::Success s) { benchmark::DoNotOptimize(s); });
    }
    const double perAdd =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        state.iterations();
    // Work left on the main queue runs here, after the clock has been read and while the store and
    // its data home still exist.
    platform::DispatchQueue::main()->drainAll();
    state.counters["add_ms"] = perAdd * 1e3;
    state.counters["floor_encode_ms"] = floor * 1e3;
    state.counters["x_floor"] = perAdd / floor;
}

// The text is made once, in pounds, and both the import and its floor read that same text.
void BM_ImportTenThousandRows(benchmark::State& state) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    const std::string text = ostrel::weightCSV(dailyWeights(kCount), ostrel::WeightUnit::pounds);
    const double floor = bench_support::bestSeconds(
        [&] { benchmark::DoNotOptimize(ostrel::CSVParser(text).rows().size()); });

    double total = 0;
    for (auto _ : state) {
        // Each import needs an empty store, so a new home, reset settings and a new manager are
        // made in that order, outside the timing. The total is kept with a separate clock, which
        // starts after this setup.
        state.PauseTiming();
        // Held by pointer so that the home can be removed inside the second pause and not at the
        // end of the scope, where it would be timed.
        auto home = std::make_unique<platform::testing::ScopedDataHome>();
        ostrel::Setting::resetForTesting();
        ostrel::WeightManager manager(ostrel::WeightManagerDataStoreType::userDefaults);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::size_t> added;
        manager.importData(text, [&](Weights weights) { added = weights.size(); });
        while (!added) platform::DispatchQueue::main()->drainOne(std::chrono::seconds(1));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Rows dropped on the way would make the import look faster, so a short count turns the
        // result into an error.
        if (*added != static_cast<std::size_t>(kCount)) state.SkipWithError("rows were lost");
        state.PauseTiming();
        home.reset();
        state.ResumeTiming();
    }
    ostrel::Setting::resetForTesting();
    const double perImport = total / static_cast<double>(state.iterations());
    // Rates for reading, but the ratio compares times: an import of 0.2 s is 50,000 rows a second,
    // and against a parse of 0.05 s x_floor is 4.
    state.counters["rows_per_s"] = kCount / perImport;
    state.counters["floor_parse_rows_per_s"] = kCount / floor;
    state.counters["x_floor"] = perImport / floor;
}

}  // namespace

// No iteration count is fixed here, so the library picks one and may call the function several
// times; each call starts with its own data home.
BENCHMARK(BM_AddOneWeightToTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTenThousandRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
