// The eating-window CSV at the size of three years of daily windows: the export of 1,100
// windows with notes that need quoting, then the import of that text into an empty manager.
// The figure is printed beside its floor, the bare parse of the same text with the CSV
// parser (which no import can skip), and the ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BestTime.h"
#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr int kCount = 1100;

std::vector<std::shared_ptr<ostrel::Window>> dailyWindows() {
    static const char* const kNotes[] = {"Lunch, then dinner", "Felt \"great\" today", "two\nlines",
                                         "Zoë, crème brûlée 🍰"};
    const platform::Date first = platform::Date::fromTimeIntervalSince1970(1609513200);  // 10:00
    std::vector<std::shared_ptr<ostrel::Window>> windows;
    for (int day = 0; day < kCount; ++day) {
        const platform::Date start = ostrel::addingDays(first, day);
        auto window = std::make_shared<ostrel::Window>(start, start.addingTimeInterval(18000));
        if (day % 5 != 0) window->setNoteText(kNotes[day % 4]);
        if (day % 3 == 0) window->setNoteImageName("meal " + std::to_string(day) + ".jpg");
        windows.push_back(window);
    }
    return windows;
}

void BM_ExportAndImport1100Windows(benchmark::State& state) {
    platform::testing::ScopedEnvironment environment("America/New_York", "en_US");
    const auto windows = dailyWindows();
    const std::string sample = ostrel::WindowManager::generateTextRepresentation(windows, true);
    const double floor = bench_support::bestSeconds([&] {
        benchmark::DoNotOptimize(ostrel::CSVParser(sample, ",", std::nullopt,
                                                   ostrel::CSVParser::DoubledQuotes::unescaped)
                                     .rows()
                                     .size());
    });

    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string text = ostrel::WindowManager::generateTextRepresentation(windows, true);
        ostrel::WindowManager manager(ostrel::now());
        const auto added = manager.importData(text);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (added.size() != windows.size()) state.SkipWithError("windows were lost");
    }
    const double perRound = total / static_cast<double>(state.iterations());
    state.counters["export_import_ms"] = perRound * 1e3;
    state.counters["floor_parse_ms"] = floor * 1e3;
    state.counters["x_floor"] = perRound / floor;
}

}  // namespace

BENCHMARK(BM_ExportAndImport1100Windows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
