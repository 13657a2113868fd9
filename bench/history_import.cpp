// The history import at 10,000 and 100,000 rows: the CSV text of daily windows (a few rows
// unreadable, a few on a day already taken) into an empty manager, and the same text again
// into the manager that holds it, where every row conflicts. Each row's test looks among
// the windows near its day, so ten times the rows should cost little more than ten times
// the time: after the runs the program prints both sizes side by side and their ratio
// (target <= 15).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr double kTargetRatio = 15;

// Daily windows from 1 January 1800 (so that 100,000 days stay in the past), in the order
// of an export; every hundredth row unreadable and every hundredth on the previous row's day.
const std::string& csvText(int rows) {
    static std::map<int, std::string> texts;
    auto& text = texts[rows];
    if (!text.empty()) return text;
    const platform::Date first = platform::Date::fromTimeIntervalSince1970(-5364644400);
    std::vector<std::shared_ptr<ostrel::Window>> windows;
    windows.reserve(rows);
    for (int day = 0; day < rows; ++day) {
        const platform::Date start = first.addingTimeInterval(day * 86400.0 + (day % 7) * 1800.0);
        auto window = std::make_shared<ostrel::Window>(start, start.addingTimeInterval(28800));
        if (day % 4 == 0) window->setNoteText("Lunch, then dinner");
        windows.push_back(std::move(window));
    }
    text = ostrel::WindowManager::generateTextRepresentation(windows, false);
    std::string mixed;
    std::size_t lineStart = 0;
    for (int line = 0; lineStart < text.size(); ++line) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string row = text.substr(lineStart, lineEnd - lineStart);
        if (line > 0 && line % 100 == 0) row = "not a day," + row;
        if (line > 0 && line % 100 == 50)
            row = row.substr(0, row.find(',')) + ",11:00 pm,11:30 pm,n/a";
        mixed += row;
        mixed += '\n';
        lineStart = lineEnd + 1;
    }
    text = std::move(mixed);
    return text;
}

void BM_HistoryImport(benchmark::State& state) {
    platform::testing::ScopedEnvironment environment("America/New_York", "en_US");
    const std::string& text = csvText(static_cast<int>(state.range(0)));
    std::size_t added = 0;
    for (auto _ : state) {
        ostrel::WindowManager manager(ostrel::now());
        added = manager.importData(text).size();
    }
    state.counters["added"] = static_cast<double>(added);
}

void BM_HistoryReimport(benchmark::State& state) {
    platform::testing::ScopedEnvironment environment("America/New_York", "en_US");
    const std::string& text = csvText(static_cast<int>(state.range(0)));
    ostrel::WindowManager manager(ostrel::now());
    manager.importData(text);
    for (auto _ : state) {
        if (!manager.importData(text).empty()) state.SkipWithError("a row was added twice");
    }
}

}  // namespace

BENCHMARK(BM_HistoryImport)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryReimport)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench_support::RecordingReporter reporter;
    if (!bench_support::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* name : {"BM_HistoryImport", "BM_HistoryReimport"}) {
        const auto times = bench_support::figureAndFloor(
            reporter.realSeconds, std::string(name) + "/" + std::to_string(kLarge),
            std::string(name) + "/" + std::to_string(kSmall));
        if (!times) continue;
        const double ratio = times->ratio();
        std::printf("%s: %d rows %.1f ms, %d rows %.1f ms; ratio %.1f (target <= %.0f)%s\n", name,
                    kSmall, times->floor * 1e3, kLarge, times->figure * 1e3, ratio, kTargetRatio,
                    bench_support::targetMark(ratio, kTargetRatio));
    }
    return 0;
}
