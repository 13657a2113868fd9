// Closing the open window and reopening it, the deep link's round trip, against a history of
// 1,100 windows (three years of daily use).
//
// Figure: one close and one reopen with that history, in microseconds.
// Floor:  the same close and reopen with an empty history, so the figure's surplus is what
//         the history costs: about eight passes over it (the import test's three day
//         searches, the order check, finding the reopened day and the deleted window, the
//         free-day search and the current window's observer), each a few microseconds.
// After the runs it prints figure, floor and their ratio (the target is at most 2.5).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/i18n/Calendar.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

using ostrel::Window;
using ostrel::WindowType;
using platform::Date;

constexpr int kHistory = 1100;
constexpr double kTargetRatio = 2.5;

Date wallTime(int year, int month, int day, int hour) {
    platform::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    return *platform::Calendar::current().date(parts);
}

struct Environment {
    Environment() {
        ostrel::Setting::resetForTesting();
        ostrel::Setting::planControlMode().update(ostrel::PlanControlMode::auto_);
    }
    ~Environment() { ostrel::Setting::resetForTesting(); }
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
};

// Closes at 08:00 and reopens a minute before: the window is back as it was, so every
// iteration does the same work.
void closeAndReopen(benchmark::State& state, int historyLength) {
    Environment environment;
    const Date today = wallTime(2024, 6, 1, 6);
    const Date closing = wallTime(2024, 6, 1, 8);
    platform::testing::FakeClock clock(closing);

    // Built through the manager's own operations: daily windows up to yesterday.
    auto manager = std::make_shared<ostrel::WindowManager>(ostrel::addingDays(today, -kHistory));
    for (int day = historyLength; day >= 1; --day) {
        const Date start = ostrel::addingDays(today, -day);
        manager->addWindow(std::make_shared<Window>(start, WindowType::timed(6)), true, start);
    }
    manager->updateCurrentEatingWindow(std::make_shared<Window>(today, WindowType::timed(2)), today,
                                       true);
    if (manager->previousWindows().size() != static_cast<std::size_t>(historyLength) ||
        !manager->currentWindow()) {
        state.SkipWithError("the history was not built");
        return;
    }

    for (auto _ : state) {
        const auto window = manager->currentWindow();
        const auto archived = manager->closeCurrentEatingWindowNow(closing);
        benchmark::DoNotOptimize(archived);
        manager->reopenWindow(window, closing.addingTimeInterval(-60));
    }
    if (manager->previousWindows().size() != static_cast<std::size_t>(historyLength) ||
        !manager->currentWindow() || manager->currentWindow()->startDate() != today)
        state.SkipWithError("close and reopen did not restore the state");
}

void BM_CloseAndReopenWithHistory(benchmark::State& state) { closeAndReopen(state, kHistory); }
BENCHMARK(BM_CloseAndReopenWithHistory)->Unit(benchmark::kMicrosecond);

void BM_CloseAndReopenWithoutHistory(benchmark::State& state) { closeAndReopen(state, 0); }
BENCHMARK(BM_CloseAndReopenWithoutHistory)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration, for the figures printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                perIteration[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto figure = reporter.perIteration.find("BM_CloseAndReopenWithHistory");
    const auto floor = reporter.perIteration.find("BM_CloseAndReopenWithoutHistory");
    if (figure == reporter.perIteration.end() || floor == reporter.perIteration.end()) return 0;
    const double figureMicros = figure->second * 1e6;
    const double floorMicros = floor->second * 1e6;
    const double ratio = figureMicros / floorMicros;
    std::printf(
        "close and reopen with %d history windows: %.2f us; floor (empty history): %.2f us; "
        "ratio %.2f (target <= %.1f)%s\n",
        kHistory, figureMicros, floorMicros, ratio, kTargetRatio,
        ratio <= kTargetRatio ? "" : "  ABOVE TARGET");
    return 0;
}
