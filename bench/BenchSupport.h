#pragma once

// What the benchmark programs share: the set-up of a window manager's surroundings (with the
// data folder names a scoped data home needs) and the reporter behind the figure, floor and
// ratio each program prints after its runs.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/settings/Settings.h"
#include "platform/core/Date.h"
#include "platform/i18n/Calendar.h"
#include "platform/testing/ScopedEnvironment.h"

namespace bench_support {

// Keeps each run's real and CPU time per iteration, in seconds, by benchmark name.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const auto iterations = static_cast<double>(run.iterations);
                realSeconds[run.benchmark_name()] = run.real_accumulated_time / iterations;
                cpuSeconds[run.benchmark_name()] = run.cpu_accumulated_time / iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realSeconds;
    std::map<std::string, double> cpuSeconds;
};

// Runs the benchmarks the command line selects through `reporter`; false when an argument
// is not one of Google Benchmark's (the program then exits with 1).
inline bool runBenchmarks(int argc, char** argv, RecordingReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

struct FigureAndFloor {
    double figure;
    double floor;
    double ratio() const { return figure / floor; }
};

// The times of a figure and its floor; none when either did not run (a filter left it out).
inline std::optional<FigureAndFloor> figureAndFloor(const std::map<std::string, double>& times,
                                                    const std::string& figure,
                                                    const std::string& floor) {
    const auto a = times.find(figure);
    const auto b = times.find(floor);
    if (a == times.end() || b == times.end()) return std::nullopt;
    return FigureAndFloor{a->second, b->second};
}

// The end of a ratio line: nothing within the target, a mark above it.
inline const char* targetMark(double ratio, double target) {
    return ratio <= target ? "" : "  ABOVE TARGET";
}

// That hour on that day in the current time zone.
inline platform::Date wallTime(int year, int month, int day, int hour) {
    platform::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    return *platform::Calendar::current().date(parts);
}

// New York, a data folder of its own, automatic plan control (manual switches
// revalidation off).
struct AutoPlanEnvironment {
    AutoPlanEnvironment() {
        ostrel::Setting::resetForTesting();
        ostrel::Setting::planControlMode().update(ostrel::PlanControlMode::auto_);
    }
    ~AutoPlanEnvironment() { ostrel::Setting::resetForTesting(); }
    AutoPlanEnvironment(const AutoPlanEnvironment&) = delete;
    AutoPlanEnvironment& operator=(const AutoPlanEnvironment&) = delete;
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
};

}  // namespace bench_support
