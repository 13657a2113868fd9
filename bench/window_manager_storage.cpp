// The shared window manager's load and save with 1,100 history windows (three years of
// daily use), beside bare nlohmann-json parsing and dumping the same stored bytes.
//
// Figure: a load of the shared manager from the app group (the suite read and the JSON
//         decoded) and a save of it (encoded, written over the bytes it loaded, and the
//         time of the save written).
// Floor:  nlohmann::ordered_json::parse of the stored bytes and dump of the result.
// Both in CPU time; after the runs it prints figure, floor and their ratio (target <= 3).
//
// Also one full re-plan of a manager with a daily schedule (removing every pending request
// and planning ten days), beside its floor: the same eleven window plans called directly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/notifications/ScheduleRegistrations.h"
#include "OstrelKit/notifications/WindowNotificationPlan.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace {

using ostrel::Window;
using ostrel::WindowManager;
using platform::Date;

constexpr int kWindows = 1100;
constexpr double kTargetRatio = 3.0;

struct Environment {
    Environment() { ostrel::Setting::resetForTesting(); }
    ~Environment() {
        WindowManager::setShared(nullptr);
        ostrel::Setting::resetForTesting();
    }
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    platform::testing::FakeClock clock{Date(757000000)};
};

// Daily windows of eight hours with a note on every tenth, as a user's history looks.
platform::Data storedBytes() {
    std::vector<std::shared_ptr<Window>> windows;
    const Date first(757000000 - kWindows * 86400.0);
    for (int day = 0; day < kWindows; ++day) {
        const Date start = first.addingTimeInterval(day * 86400.0 + 43200);
        auto window = std::make_shared<Window>(start, start.addingTimeInterval(8 * 3600));
        if (day % 10 == 0) window->setNoteText("Felt fine, day " + std::to_string(day));
        windows.push_back(std::move(window));
    }
    return WindowManager(std::move(windows)).data();
}

void BM_LoadAndSaveSharedManager(benchmark::State& state) {
    Environment environment;
    const platform::Data bytes = storedBytes();
    ostrel::sharedUserDefaults()->set(platform::PropertyListValue(bytes),
                                      WindowManager::kWindowManagerKey);
    std::size_t loaded = 0;
    for (auto _ : state) {
        WindowManager::setShared(nullptr);
        loaded = WindowManager::shared()->previousWindows().size();
        if (!WindowManager::saveSharedWindowManager()) state.SkipWithError("the save failed");
    }
    if (loaded != kWindows) state.SkipWithError("the load gave the wrong number of windows");
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadAndSaveSharedManager)->Unit(benchmark::kMicrosecond);

void BM_BareParseAndDump(benchmark::State& state) {
    const platform::Data bytes = storedBytes();
    const std::string_view text = bytes.stringView();
    for (auto _ : state) {
        auto document = nlohmann::ordered_json::parse(text.begin(), text.end());
        benchmark::DoNotOptimize(document.dump());
    }
}
BENCHMARK(BM_BareParseAndDump)->Unit(benchmark::kMicrosecond);

// A user with history and a daily schedule from noon, planned at 06:00.
std::shared_ptr<WindowManager> plannedManager() {
    auto manager = std::make_shared<WindowManager>(Date(757000000));
    ostrel::Setting::planControlMode().update(ostrel::PlanControlMode::auto_);
    const Date noon(757000000 + 6 * 3600);
    manager->setWindowSchedule(
        std::make_shared<ostrel::RepeatingWindowSchedule>(
            std::make_shared<Window>(noon, ostrel::WindowType::timed(8)), Date(757000000)),
        Date(757000000), true);
    WindowManager::setShared(manager);
    return manager;
}

void BM_ReplanRepeatingSchedule(benchmark::State& state) {
    Environment environment;
    ostrel::ScheduleRegistrations::install();
    const auto manager = plannedManager();
    for (auto _ : state) manager->scheduleLocalNotifications(Date(757000000));
}
BENCHMARK(BM_ReplanRepeatingSchedule)->Unit(benchmark::kMicrosecond);

void BM_BareWindowPlans(benchmark::State& state) {
    Environment environment;
    const auto manager = plannedManager();
    std::vector<std::shared_ptr<Window>> windows;
    for (int day = 0; day <= 10; ++day)
        windows.push_back(manager->schedule()->nextEatingWindow(
            Date(757000000 + std::max(0, day - 1) * 86400.0)));
    for (auto _ : state) {
        for (std::size_t i = 0; i + 1 < windows.size(); ++i)
            ostrel::scheduleNotifications(*windows[i], ostrel::WindowRepeat::never, windows[i + 1],
                                          static_cast<std::int64_t>(i) - 1, false);
    }
}
BENCHMARK(BM_BareWindowPlans)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench_support::RecordingReporter reporter;
    if (!bench_support::runBenchmarks(argc, argv, reporter)) return 1;
    auto print = [&](const char* figureName, const char* floorName, const std::string& what,
                     const char* floorWhat) {
        const auto times =
            bench_support::figureAndFloor(reporter.cpuSeconds, figureName, floorName);
        if (!times) return;
        const double ratio = times->ratio();
        std::printf("%s: %.1f us CPU; floor (%s): %.1f us; ratio %.2f (target <= %.0f)%s\n",
                    what.c_str(), times->figure * 1e6, floorWhat, times->floor * 1e6, ratio,
                    kTargetRatio, bench_support::targetMark(ratio, kTargetRatio));
    };
    print("BM_LoadAndSaveSharedManager", "BM_BareParseAndDump",
          "load and save of " + std::to_string(kWindows) + " history windows",
          "bare parse and dump");
    print("BM_ReplanRepeatingSchedule", "BM_BareWindowPlans", "full re-plan of a daily schedule",
          "the same window plans called directly");
    return 0;
}
