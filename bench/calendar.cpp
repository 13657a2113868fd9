// The cost of the framework's date helpers per call, beside the bare ICU calls they make,
// so the layer's own share (reading the environment, zone and calendar set-up, the
// formatter per call) is visible.

#include "platform/i18n/Calendar.h"

#include <benchmark/benchmark.h>
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

constexpr double kSample = 731000000.0;  // 2024-03-01, in seconds since 2001

// Each result, moved on an hour, is the next input, so every call depends on the one before. The
// environment is set up ahead of the loop and stays out of the timing.
void BM_NormalizedAtMidnight(benchmark::State& state) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    platform::Date date(kSample);
    for (auto _ : state) {
        date = ostrel::normalizedAtMidnight(date.addingTimeInterval(3600));
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_NormalizedAtMidnight);

// The date walks on a day per iteration, so the runs cover many different dates and not one
// repeated sum.
void BM_AddingDays(benchmark::State& state) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    platform::Date date(kSample);
    for (auto _ : state) {
        date = ostrel::addingDays(date, 1);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_AddingDays);

// The date stays fixed here, so each iteration formats the same value.
void BM_TimeString(benchmark::State& state) {
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    const platform::Date date(kSample);
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::timeString(date));
}
BENCHMARK(BM_TimeString);

// The platform calendar alone, made once: the cost without Calendar::current().
void BM_PlatformCalendarAddingDays(benchmark::State& state) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    const platform::Calendar calendar = platform::Calendar::current();
    platform::Date date(kSample);
    for (auto _ : state) {
        // The result is optional and is read without a test, so this relies on the day being
        // found.
        date = *calendar.dateByAdding(platform::Calendar::Component::day, 1, date);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_PlatformCalendarAddingDays);

// Times only the making of the calendar, the part that the benchmark above leaves outside its
// loop.
void BM_CalendarCurrent(benchmark::State& state) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    for (auto _ : state) benchmark::DoNotOptimize(platform::Calendar::current());
}
BENCHMARK(BM_CalendarCurrent);

// Bare ICU, with its own built-in zone and one calendar or formatter reused.
void BM_IcuMidnight(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone, so only the calendar needs an owner here.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("Europe/Berlin"), icu::Locale("de_DE"), status));
    // ICU counts milliseconds from 1970 and the sample seconds from 2001, so the gap is added
    // before scaling: 731000000 + 978307200 = 1709307200 seconds.
    double millis = (kSample + 978307200.0) * 1000.0;
    for (auto _ : state) {
        // After the first pass millis is a midnight, so this sets 01:00 and clearing the four
        // fields leads back to the same midnight. The fields take effect when getTime works out
        // the time anew.
        calendar->setTime(millis + 3600000.0, status);
        calendar->set(UCAL_HOUR_OF_DAY, 0);
        calendar->set(UCAL_MINUTE, 0);
        calendar->set(UCAL_SECOND, 0);
        calendar->set(UCAL_MILLISECOND, 0);
        millis = calendar->getTime(status);
        benchmark::DoNotOptimize(millis);
    }
}
BENCHMARK(BM_IcuMidnight);

void BM_IcuAddDay(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("Europe/Berlin"), icu::Locale("de_DE"), status));
    // The time is set once. The calendar keeps its own state, so each add moves on from the day
    // before, and getTime makes it settle the new time.
    calendar->setTime((kSample + 978307200.0) * 1000.0, status);
    for (auto _ : state) {
        calendar->add(UCAL_DATE, 1, status);
        benchmark::DoNotOptimize(calendar->getTime(status));
    }
}
BENCHMARK(BM_IcuAddDay);

void BM_IcuShortTime(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale("en_US")));
    // The formatter takes ownership of the zone. It is set before the loop, so its cost is not
    // timed.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("America/New_York"));
    const double millis = (kSample + 978307200.0) * 1000.0;
    for (auto _ : state) {
        // format appends to the string it is given, so a fresh one per iteration keeps the text
        // from growing.
        icu::UnicodeString text;
        format->format(millis, text);
        benchmark::DoNotOptimize(text);
    }
    (void)status;
}
BENCHMARK(BM_IcuShortTime);

// A new ICU formatter per call, as the framework's texts make one per call.
void BM_IcuShortTimeNewFormatter(benchmark::State& state) {
    const double millis = (kSample + 978307200.0) * 1000.0;
    for (auto _ : state) {
        // Making and destroying the formatter both fall inside the timing. No zone is set, so it
        // uses ICU's default one.
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale("en_US")));
        icu::UnicodeString text;
        format->format(millis, text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_IcuShortTimeNewFormatter);

}  // namespace

// Supplies the main that reads the command line and runs the benchmarks registered by the macros
// above.
BENCHMARK_MAIN();
