// nextEatingWindow(onOrAfter:) of each schedule kind, asked one year after the schedule's
// start, in a zone with daylight saving.

#include <benchmark/benchmark.h>

#include <memory>

#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "platform/i18n/Calendar.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

using ostrel::DayOfWeek;
using ostrel::Window;
using ostrel::WindowType;
using platform::Date;

// 31,536,000 seconds. As 2024 is a leap year, 365 days from 1 January 2024 20:00 lead to 31
// December 2024 20:00, still inside the same year.
constexpr double kYear = 365 * 86400.0;

// Goes through the current calendar, so the caller must have its ScopedEnvironment in place first:
// the hour 20 is meant in that environment's zone.
Date startDate() {
    platform::DateComponents parts;
    parts.year = 2024;
    parts.month = 1;
    parts.day = 1;
    parts.hour = 20;
    return *platform::Calendar::current().date(parts);
}

// The schedule is built by the caller and the date asked about is computed before the loop, so the
// time covers the question alone. Each iteration asks the same object about the same instant.
void askOneYearLater(benchmark::State& state, const ostrel::WindowSchedule& schedule, Date start) {
    const Date asked = start.addingTimeInterval(kYear);
    for (auto _ : state) {
        auto window = schedule.nextEatingWindow(asked);
        benchmark::DoNotOptimize(window);
    }
}

void BM_SingleWindowSchedule(benchmark::State& state) {
    // Declared first, so that it is in force before startDate() runs and is destroyed after the
    // schedule.
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    const Date start = startDate();
    // The window starts one hour after the instant asked about, so it still lies ahead at every
    // question.
    ostrel::SingleWindowSchedule schedule(
        std::make_shared<Window>(start.addingTimeInterval(kYear + 3600), WindowType::timed(8)));
    askOneYearLater(state, schedule, start);
}
BENCHMARK(BM_SingleWindowSchedule);

void BM_DailyRepeatingSchedule(benchmark::State& state) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    const Date start = startDate();
    ostrel::RepeatingWindowSchedule schedule(std::make_shared<Window>(start, WindowType::timed(8)),
                                             start);
    askOneYearLater(state, schedule, start);
}
BENCHMARK(BM_DailyRepeatingSchedule);

void BM_WeeklyRepeatingSchedule(benchmark::State& state) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    const Date start = startDate();
    // Monday has a template, Friday is present with a null one, and the other five days have no
    // entry. The start, 1 January 2024, is itself a Monday; the instant asked about falls on a
    // Tuesday, so the next Monday is six days on.
    ostrel::RepeatingWindowSchedule schedule(
        ostrel::WeekdayTemplates{
            {DayOfWeek::monday, std::make_shared<Window>(start, WindowType::timed(8))},
            {DayOfWeek::friday, nullptr}},
        start);
    askOneYearLater(state, schedule, start);
}
BENCHMARK(BM_WeeklyRepeatingSchedule);

void BM_FastingPlanSchedule(benchmark::State& state) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    const Date start = startDate();
    ostrel::FastingPlanWindowSchedule schedule(
        std::make_shared<Window>(start, WindowType::timed(6)), start);
    // The override starts 86,400 seconds after the instant asked about, so it is still to come
    // when the question is put.
    schedule.setExplicitOverride(
        std::make_shared<Window>(start.addingTimeInterval(kYear + 86400), WindowType::timed(2)));
    askOneYearLater(state, schedule, start);
}
BENCHMARK(BM_FastingPlanSchedule);

void BM_FastingGoalSchedule(benchmark::State& state) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    const Date start = startDate();
    ostrel::FastingGoalSchedule schedule(ostrel::FastingGoalSchedule::Mode::repeating(),
                                         16 * 3600.0, WindowType::timed(8), start);
    askOneYearLater(state, schedule, start);
}
BENCHMARK(BM_FastingGoalSchedule);

void BM_FastingGoalScheduleWithMostRecentWindow(benchmark::State& state) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    const Date start = startDate();
    // The date given to the single fast is two years of 365 days after the start, which is a full
    // year past the instant asked about.
    ostrel::FastingGoalSchedule schedule(
        ostrel::FastingGoalSchedule::Mode::singleFast(start.addingTimeInterval(kYear * 2)),
        16 * 3600.0, WindowType::timed(8), start);
    // The previous window ends exactly at the schedule's start and lasts one hour, 19:00 to 20:00.
    // It is handed over before the loop, so recording it is not timed.
    schedule.updatePreviousEatingWindow(
        std::make_shared<Window>(start.addingTimeInterval(-3600), start));
    askOneYearLater(state, schedule, start);
}
BENCHMARK(BM_FastingGoalScheduleWithMostRecentWindow);

}  // namespace

BENCHMARK_MAIN();
