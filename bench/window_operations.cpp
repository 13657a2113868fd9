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
#include <memory>

#include "BenchSupport.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/testing/FakeClock.h"

namespace {

using bench_support::wallTime;
using ostrel::Window;
using ostrel::WindowType;
using platform::Date;

constexpr int kHistory = 1100;
constexpr double kTargetRatio = 2.5;

using Environment = bench_support::AutoPlanEnvironment;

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

}  // namespace

int main(int argc, char** argv) {
    bench_support::RecordingReporter reporter;
    if (!bench_support::runBenchmarks(argc, argv, reporter)) return 1;
    const auto times = bench_support::figureAndFloor(
        reporter.realSeconds, "BM_CloseAndReopenWithHistory", "BM_CloseAndReopenWithoutHistory");
    if (!times) return 0;
    const double figureMicros = times->figure * 1e6;
    const double floorMicros = times->floor * 1e6;
    const double ratio = figureMicros / floorMicros;
    std::printf(
        "close and reopen with %d history windows: %.2f us; floor (empty history): %.2f us; "
        "ratio %.2f (target <= %.1f)%s\n",
        kHistory, figureMicros, floorMicros, ratio, kTargetRatio,
        bench_support::targetMark(ratio, kTargetRatio));
    return 0;
}
