// Catching up after a year's absence: a daily schedule's window of 365 days ago is current,
// and revalidation up to now archives the 365 windows since, one pass each.
//
// Figure: the catch-up, per archived window.
// Floor:  the bare nextEatingWindow calls the catch-up makes, one per archived window, with
//         the same dates.
// After the runs it prints figure, floor and their ratio (the target is at most 3).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "platform/testing/FakeClock.h"

namespace {

using bench_support::wallTime;
using ostrel::Window;
using ostrel::WindowType;
using platform::Date;

constexpr int kDays = 365;
constexpr double kTargetRatio = 3.0;

using Environment = bench_support::AutoPlanEnvironment;

std::shared_ptr<ostrel::RepeatingWindowSchedule> dailySchedule(Date first) {
    return std::make_shared<ostrel::RepeatingWindowSchedule>(
        std::make_shared<Window>(first, WindowType::timed(8)), first);
}

void BM_CatchUpPerArchivedWindow(benchmark::State& state) {
    Environment environment;
    const Date first = wallTime(2023, 6, 1, 12);
    const Date now = ostrel::addingDays(first, kDays).addingTimeInterval(3600);
    platform::testing::FakeClock clock(now);
    std::size_t archived = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_shared<ostrel::WindowManager>(first);
        manager->setWindowSchedule(dailySchedule(first), first, false);
        state.ResumeTiming();

        manager->revalidateEatingWindowSchedule(now);
        archived = manager->previousWindows().size();
        benchmark::DoNotOptimize(archived);
    }
    if (archived != kDays) state.SkipWithError("the catch-up archived the wrong number of windows");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * archived));
    state.counters["archived"] = static_cast<double>(archived);
}
BENCHMARK(BM_CatchUpPerArchivedWindow)->Unit(benchmark::kMillisecond);

void BM_BareNextEatingWindow(benchmark::State& state) {
    Environment environment;
    const Date first = wallTime(2023, 6, 1, 12);
    const auto schedule = dailySchedule(first);
    // The dates the catch-up asks for: the midnight after each archived window's day.
    std::vector<Date> asked;
    for (int day = 1; day <= kDays; ++day)
        asked.push_back(ostrel::normalizedAtMidnight(ostrel::addingDays(first, day)));
    for (auto _ : state) {
        for (const Date date : asked) benchmark::DoNotOptimize(schedule->nextEatingWindow(date));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * asked.size()));
}
BENCHMARK(BM_BareNextEatingWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench_support::RecordingReporter reporter;
    if (!bench_support::runBenchmarks(argc, argv, reporter)) return 1;
    const auto times = bench_support::figureAndFloor(
        reporter.realSeconds, "BM_CatchUpPerArchivedWindow", "BM_BareNextEatingWindow");
    if (!times) return 0;
    const double figureMicros = times->figure / kDays * 1e6;
    const double floorMicros = times->floor / kDays * 1e6;
    const double ratio = figureMicros / floorMicros;
    std::printf(
        "catch-up per archived window: %.2f us; floor (bare nextEatingWindow): %.2f us; "
        "ratio %.2f (target <= %.0f)%s\n",
        figureMicros, floorMicros, ratio, kTargetRatio,
        bench_support::targetMark(ratio, kTargetRatio));
    return 0;
}
