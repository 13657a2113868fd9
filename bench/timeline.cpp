// One timeline request end to end (suite opened and read, records decoded, roll-forward,
// two entries), the placeholder, and the pieces a request is made of, so that where the
// time goes is visible. Each reports the median of its repetitions. At the end it prints
// the request beside its floor (the bare work: the three records read in one SQLite
// transaction and parsed with nlohmann-json) and a request over a 5,000-week weight record
// beside one over 5 weeks, each with their ratio, in CPU time.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
// The period starts 9,000 seconds before kNow (12:00) and ends 19,800 seconds after it (20:00), so
// a request at kNow falls inside it. These times and kNow have to move together. In kEndedCore the
// leading number and both period times are 86,400 lower, while the plan times stay the same.
constexpr const char* kRunningCore =
    R"([731359000,[{"periodStartDate":731350800,"periodEndDate":731379600,"periodType":1,"isManualPlan":false,)"
    R"("planStartTime":631213200,"planEndTime":631242000,"periodID":"p1","planTypeValue":0,"planControlModeValue":0}]])";
// The same window a day earlier: every request rolls it forward and writes it back.
constexpr const char* kEndedCore =
    R"([731272600,[{"periodStartDate":731264400,"periodEndDate":731293200,"periodType":1,"isManualPlan":false,)"
    R"("planStartTime":631213200,"planEndTime":631242000,"periodID":"p1","planTypeValue":0,"planControlModeValue":0}]])";
// Both dates are 19,800 seconds before kNow, 09:00 on the same New York day.
constexpr const char* kWater =
    R"({"date":731340000,"log":"1.2L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"60%","progress":0.6,)"
    R"("cups":5,"cupPortion":250,"volume":1.2,"lastChangeDate":731340000})";
// The last week has no eatingPart or fastingPart, so the decoding also meets a week with those
// members absent.
constexpr const char* kWeight =
    R"({"weightWeeks":[{"date":"1 Sep","weightLog":60,"eatingPart":0.4,"fastingPart":0.6},)"
    R"({"date":"8 Sep","weightLog":68,"eatingPart":0.5,"fastingPart":0.5},{"date":"15 Sep","weightLog":66.5}]})";

// The process's own shared objects over a fresh data folder holding the three records.
struct Fixture {
    // Members are built in the order they are declared: the data home, then the environment, then
    // the clock. The records are stored in the body, when all three are in place, and the data
    // home is the last to be destroyed.
    Fixture() : environment("America/New_York", "en_US"), clock(platform::Date(kNow)) {
        store("AppGroupCore", kRunningCore);
        store("appGroupTodayLog", kWater);
        store("appGroupWeight", kWeight);
        ostrel::Setting::planControlMode().update(ostrel::PlanControlMode::auto_);
    }
    // Static, so that a benchmark can replace one record after the fixture has written its own, as
    // the roll-forward and many-weeks benchmarks do. The JSON is stored as data, not as a string
    // value.
    static void store(const char* key, const char* json) {
        ostrel::sharedUserDefaults()->set(
            platform::PropertyListValue(platform::Data::fromString(json)), key);
    }
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment environment;
    platform::testing::FakeClock clock;
};

// The count starts at 0 on each iteration and is set through a reference in the callback. The test
// after the call therefore relies on getTimeline having run the callback before it returns;
// otherwise the count is still 0 and the benchmark reports an error.
void BM_TimelineRequest(benchmark::State& state) {
    Fixture fixture;
    const Provider provider;
    for (auto _ : state) {
        std::size_t count = 0;
        provider.getTimeline(
            {}, [&](platform::Timeline<Entry> timeline) { count = timeline.entries.size(); });
        if (count != 2) state.SkipWithError("expected two entries");
        benchmark::DoNotOptimize(count);
    }
}
// With aggregates only, the nine repetitions show up as their mean, median and so on;
// MedianReporter picks the median out of these for the closing figures.
BENCHMARK(BM_TimelineRequest)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The floor of a request: the same three records, as bare JSON in a table of the same layout,
// read in one transaction with a statement prepared once, and parsed.
void BM_BareReadAndParse(benchmark::State& state) {
    Fixture fixture;
    const std::string path = (fixture.home.path() / "bare.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(
        db, "PRAGMA journal_mode = WAL; CREATE TABLE defaults (key TEXT PRIMARY KEY, value BLOB)",
        nullptr, nullptr, nullptr);
    const std::pair<const char*, const char*> records[] = {
        {"AppGroupCore", kRunningCore}, {"appGroupTodayLog", kWater}, {"appGroupWeight", kWeight}};
    for (const auto& [key, json] : records) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO defaults VALUES (?1, ?2)", -1, &insert, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must outlive
        // its use by the statement. The keys and the JSON are string literals, which last for the
        // whole program.
        sqlite3_bind_text(insert, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, json, static_cast<int>(std::char_traits<char>::length(json)),
                          SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_finalize(insert);
    }
    sqlite3_stmt* select = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused many times, as
    // the loop below does.
    sqlite3_prepare_v3(db, "SELECT value FROM defaults WHERE key = ?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &select, nullptr);
    for (auto _ : state) {
        std::size_t parsed = 0;
        // One explicit transaction spans the three reads; without it each SELECT would open and
        // close a transaction of its own, and the floor would be higher.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& record : records) {
            sqlite3_bind_text(select, 1, record.first, -1, SQLITE_STATIC);
            if (sqlite3_step(select) == SQLITE_ROW) {
                // The blob pointer is valid only until the statement is stepped, reset or
                // finalized, so the parse has to finish before the reset below.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
                const auto json =
                    nlohmann::json::parse(bytes, bytes + sqlite3_column_bytes(select, 0));
                // Adds the top-level sizes, 2 for the core array, 11 for the water object and 1
                // for the weight object, so a full pass gives 14. The sum gives the parsed values
                // a use.
                parsed += json.size();
            }
            // A statement that has been stepped must be reset before a new key can be bound to it.
            // The reset also ends the read before the COMMIT.
            sqlite3_reset(select);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(parsed);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_BareReadAndParse)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A weight record of that many weeks, each as a new user's app writes it.
std::string weightOfWeeks(std::int64_t weeks) {
    // Each week takes 29 bytes, with a comma before all but the first. Five weeks make 167 bytes
    // and 5,000 make 150,017, about 898 times as many, so a cost strictly in step with the bytes
    // would stay under the 1,000x that main prints as the target.
    std::string json = R"({"weightWeeks":[)";
    for (std::int64_t i = 0; i < weeks; ++i)
        json += (i ? "," : "") + std::string(R"({"date":"w","weightLog":70.0})");
    return json + "]}";
}

void BM_TimelineRequestOverWeeks(benchmark::State& state) {
    Fixture fixture;
    const std::string weight = weightOfWeeks(state.range(0));
    // Replaces the three-week record that the fixture has just stored, so it must come after the
    // fixture.
    Fixture::store("appGroupWeight", weight.c_str());
    const Provider provider;
    for (auto _ : state) {
        std::size_t weeks = 0;
        provider.getTimeline({}, [&](platform::Timeline<Entry> timeline) {
            // The first entry carries five dates whether the record holds 5 weeks or 5,000, so the
            // same test serves both sizes. An empty timeline counts as 0 weeks, which avoids
            // indexing entry 0.
            weeks = timeline.entries.empty() ? 0 : timeline.entries[0].weightDates.size();
        });
        if (weeks != 5) state.SkipWithError("expected five weeks on the chart");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * weight.size()));
}
BENCHMARK(BM_TimelineRequestOverWeeks)
    ->Arg(5)
    ->Arg(5000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_TimelineRequestWithRollForward(benchmark::State& state) {
    Fixture fixture;
    const Provider provider;
    for (auto _ : state) {
        // A request writes the rolled-forward period back, so the ended one is stored again before
        // each request, with the timer stopped. Without this, later iterations would find a period
        // that is already current.
        state.PauseTiming();
        Fixture::store("AppGroupCore", kEndedCore);
        state.ResumeTiming();
        provider.getTimeline(
            {}, [](platform::Timeline<Entry> timeline) { benchmark::DoNotOptimize(timeline); });
    }
}
BENCHMARK(BM_TimelineRequestWithRollForward)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_Placeholder(benchmark::State& state) {
    Fixture fixture;
    const Provider provider;
    for (auto _ : state) benchmark::DoNotOptimize(provider.placeholder({}));
}
BENCHMARK(BM_Placeholder)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The pieces.

void BM_OpenSuite(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::sharedUserDefaults());
}
BENCHMARK(BM_OpenSuite)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Replaces the suite factory with one that hands out a suite opened here once, so the pieces are
// timed without the cost that BM_OpenSuite measures. Call it after the Fixture is built, so that
// the suite is opened in the fixture's data home.
Provider boundProvider() {
    auto shared = Provider::SharedObjects::process();
    shared.suite = [suite = ostrel::sharedUserDefaults()] { return suite; };
    return Provider(std::move(shared));
}

// The three records read in one transaction, as a request's snapshot reads them.
void BM_ReadRecords(benchmark::State& state) {
    Fixture fixture;
    const auto suite = ostrel::sharedUserDefaults();
    const std::vector<std::string> keys{"AppGroupCore", "appGroupTodayLog", "appGroupWeight"};
    for (auto _ : state) benchmark::DoNotOptimize(suite->dataValues(keys));
}
BENCHMARK(BM_ReadRecords)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The control mode, read through its setting as every request does.
void BM_PlanControlModeSetting(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::Setting::planControlMode().value());
}
BENCHMARK(BM_PlanControlModeSetting)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_LoadAppGroupCore(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) benchmark::DoNotOptimize(provider.loadAppGroupCore());
}
BENCHMARK(BM_LoadAppGroupCore)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_CurrentState(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state) benchmark::DoNotOptimize(provider.currentState(platform::Date(kNow)));
}
BENCHMARK(BM_CurrentState)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The state is passed in as a constant, so working it out, which BM_CurrentState times, is not
// part of the call's arguments.
void BM_ProgressText(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            provider.makeProgress(State::autoModeEating, platform::Date(kNow)));
}
BENCHMARK(BM_ProgressText)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_EndText(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    for (auto _ : state)
        benchmark::DoNotOptimize(provider.eatingEnd(State::autoModeEating, platform::Date(kNow)));
}
BENCHMARK(BM_EndText)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_WeightFields(benchmark::State& state) {
    Fixture fixture;
    const Provider provider = boundProvider();
    // Each iteration makes both calls, so the reported time is the sum of the two.
    for (auto _ : state) {
        benchmark::DoNotOptimize(provider.makeWeightValues());
        benchmark::DoNotOptimize(provider.makeWeightLogs());
    }
}
BENCHMARK(BM_WeightFields)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_DurationFormatter(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        // The formatter is built and configured inside the loop, so its set-up is part of the
        // time. The 19,800 seconds are 5 h 30 min, the stretch from kNow at 14:30 to the window's
        // end at 20:00.
        platform::DateComponentsFormatter formatter;
        formatter.setAllowedUnits(
            {platform::Calendar::Component::hour, platform::Calendar::Component::minute});
        formatter.setUnitsStyle(platform::DateComponentsFormatter::UnitsStyle::abbreviated);
        benchmark::DoNotOptimize(formatter.string(19800));
    }
}
BENCHMARK(BM_DurationFormatter)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_CurrentCalendar(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) benchmark::DoNotOptimize(platform::Calendar::current());
}
BENCHMARK(BM_CurrentCalendar)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Keeps the median CPU time per iteration of each benchmark (name and arguments), in
// microseconds, for the figures printed at the end. A request does no waiting, so its CPU
// time is its cost; wall time on a shared machine also counts the other processes.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A benchmark run once has just its own iteration run and no median, so that run is
            // taken. With repetitions the individual runs are skipped and the median aggregate is
            // kept; the mean and the other aggregates are passed over.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            // The key is the function name plus its arguments, such as
            // BM_TimelineRequestOverWeeks/5000, without the repetition suffix that the console
            // name carries. The lookups in main depend on this form.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            // The value is per iteration in the benchmark's own time unit. It is in microseconds
            // because each benchmark here is registered with that unit; one with another unit
            // would be printed wrongly scaled by main.
            medians[name] = run.GetAdjustedCPUTime();
        }
        // The base class still prints the usual table; without this call the console would show no
        // results.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so whatever is left is unknown and
    // ends the program with 1 before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto print = [&](const char* what, const char* figure, const char* floor,
                           const char* floorName, const char* target) {
        const auto a = reporter.medians.find(figure);
        const auto b = reporter.medians.find(floor);
        // A benchmark left out by a filter has no entry, and then the line is skipped; a floor of
        // zero is skipped too, as it is the divisor. The target is text to print beside the ratio:
        // nothing is compared with it, and the exit code stays 0.
        if (a == reporter.medians.end() || b == reporter.medians.end() || b->second <= 0) return;
        std::printf("%s: %.1f us CPU, %s %.1f us, ratio %.2f (%s)\n", what, a->second, floorName,
                    b->second, a->second / b->second, target);
    };
    print("timeline request", "BM_TimelineRequest", "BM_BareReadAndParse",
          "floor (read and parse only)", "target: under 100 us and 3x");
    print("timeline request over 5,000 weeks", "BM_TimelineRequestOverWeeks/5000",
          "BM_TimelineRequestOverWeeks/5", "over 5 weeks", "linear: under 1,000x");
    return 0;
}
