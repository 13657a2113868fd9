// One timeline request end to end (suite opened and read, records decoded, roll-forward,
// two entries), the placeholder, and the pieces a request is made of, so that where the
// time goes is visible. Each reports the median of its repetitions.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "DataFolderNames.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelWidgetExtension/Provider.h"
#include "platform/i18n/DateComponentsFormatter.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

using ostrel::widget::Entry;
using ostrel::widget::Provider;
using ostrel::widget::State;

// 2024-03-05 14:30 in New York; the eating window runs 12:00 to 20:00.
constexpr double kNow = 731359800;
constexpr const char* kRunningCore =
    R"([731359000,[{"periodStartDate":731350800,"periodEndDate":731379600,"periodType":1,"isManualPlan":false,)"
    R"("planStartTime":631213200,"planEndTime":631242000,"periodID":"p1","planTypeValue":0,"planControlModeValue":0}]])";
// The same window a day earlier: every request rolls it forward and writes it back.
constexpr const char* kEndedCore =
    R"([731272600,[{"periodStartDate":731264400,"periodEndDate":731293200,"periodType":1,"isManualPlan":false,)"
    R"("planStartTime":631213200,"planEndTime":631242000,"periodID":"p1","planTypeValue":0,"planControlModeValue":0}]])";
constexpr const char* kWater =
    R"({"date":731340000,"log":"1.2L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"60%","progress":0.6,)"
    R"("cups":5,"cupPortion":250,"volume":1.2,"lastChangeDate":731340000})";
constexpr const char* kWeight =
    R"({"weightWeeks":[{"date":"1 Sep","weightLog":60,"eatingPart":0.4,"fastingPart":0.6},)"
    R"({"date":"8 Sep","weightLog":68,"eatingPart":0.5,"fastingPart":0.5},{"date":"15 Sep","weightLog":66.5}]})";

// The process's own shared objects over a fresh data folder holding the three records.
struct Fixture {
    Fixture() : environment("America/New_York", "en_US"), clock(platform::Date(kNow)) {
        store("AppGroupCore", kRunningCore);
        store("appGroupTodayLog", kWater);
        store("appGroupWeight", kWeight);
        ostrel::Setting::planControlMode().update(ostrel::PlanControlMode::auto_);
    }
    static void store(const char* key, const char* json) {
        ostrel::sharedUserDefaults()->set(platform::PropertyListValue(platform::Data::fromString(json)), key);
    }
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment environment;
    platform::testing::FakeClock clock;
};

void BM_TimelineRequest(benchmark::State& state) {
    Fixture fixture;
    const Provider provider;
    for (auto _ : state) {
        std::size_t count = 0;
        provider.getTimeline({}, [&](platform::Timeline<Entry> timeline) { count = timeline.entries.size(); });
        if (count != 2) state.SkipWithError("expected two entries");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_TimelineRequest)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_TimelineRequestWithRollForward(benchmark::State& state) {
    Fixture fixture;
    const Provider provider;
    for (auto _ : state) {
        state.PauseTiming();
        Fixture::store("AppGroupCore", kEndedCore);
        state.ResumeTiming();
        provider.getTimeline({}, [](platform::Timeline<Entry> timeline) { benchmark::DoNotOptimize(timeline); });
    }
}
BENCHMARK(BM_TimelineRequestWithRollForward)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_Placeholder(benchmark::State& state) {
    Fixture fixture;
    const Provider provider;
    for (auto _ : state) benchmark::DoNotOptimize(provider.placeholder({}));
}
BENCHMARK(BM_Placeholder)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The pieces.

void BM_OpenSuite(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::sharedUserDefaults());
}
BENCHMARK(BM_OpenSuite)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

Provider boundProvider() {
    auto shared = Provider::SharedObjects::process();
    shared.suite = [suite = ostrel::sharedUserDefaults()] { return suite; };
    return Provider(std::move(shared));
}

void BM_LoadAppGroupCore(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) benchmark::DoNotOptimize(provider.loadAppGroupCore());
}
BENCHMARK(BM_LoadAppGroupCore)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_CurrentState(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) benchmark::DoNotOptimize(provider.currentState(platform::Date(kNow)));
}
BENCHMARK(BM_CurrentState)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ProgressText(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) benchmark::DoNotOptimize(provider.makeProgress(State::autoModeEating, platform::Date(kNow)));
}
BENCHMARK(BM_ProgressText)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_EndText(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) benchmark::DoNotOptimize(provider.eatingEnd(State::autoModeEating, platform::Date(kNow)));
}
BENCHMARK(BM_EndText)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_WeightFields(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) {
        benchmark::DoNotOptimize(provider.makeWeightValues());
        benchmark::DoNotOptimize(provider.makeWeightLogs());
    }
}
BENCHMARK(BM_WeightFields)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_DurationFormatter(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        platform::DateComponentsFormatter formatter;
        formatter.setAllowedUnits({platform::Calendar::Component::hour, platform::Calendar::Component::minute});
        formatter.setUnitsStyle(platform::DateComponentsFormatter::UnitsStyle::abbreviated);
        benchmark::DoNotOptimize(formatter.string(19800));
    }
}
BENCHMARK(BM_DurationFormatter)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_CurrentCalendar(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) benchmark::DoNotOptimize(platform::Calendar::current());
}
BENCHMARK(BM_CurrentCalendar)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
