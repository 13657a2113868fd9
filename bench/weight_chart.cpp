// The weight chart's longest range (max) over ten years of daily weights and eating windows,
// the main queue pumped until the points arrive, beside one year of the same. Reports the
// milliseconds of one chart beside its floor, and the ratio of ten years to one, which stays
// near ten when the work grows linearly in the days.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "OstrelKit/foundation/DateRange.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/weight/WeightManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {

// The history setter only the manager's own operations use.
class WindowManagerTestPeer {
  public:
    // Takes the list by value and moves it on, so a caller that moves its history in gives it up.
    // Fixture calls this before it shares the manager.
    static void setPreviousWindows(WindowManager& manager,
                                   std::vector<std::shared_ptr<Window>> windows) {
        manager.setPreviousWindows(std::move(windows));
    }
};

}  // namespace ostrel

namespace {

using ostrel::LoggedWeight;
using Weights = std::vector<std::shared_ptr<LoggedWeight>>;

// A chart is drawn while the user waits on the screen: a quarter of a second at most.
constexpr double kFloorMilliseconds = 250;
// 2024-06-15 12:00 in New York.
constexpr double kNow = 740160000;

// Stands in for a real store and calls each completion before the method returns, so no storage
// time enters the figure: what is measured is the manager's own work and its trips through the
// main queue.
class AnswerAtOnce : public ostrel::WeightManagerDataStore {
  public:
    explicit AnswerAtOnce(Weights weights) : weights_(std::move(weights)) {}
    std::shared_ptr<ostrel::WeightManagerDataStoreDelegate> delegate() const override {
        return nullptr;
    }
    // The delegate is dropped and delegate() returns null, so this store never reports a change
    // that could start further work during a measurement.
    void setDelegate(const std::shared_ptr<ostrel::WeightManagerDataStoreDelegate>&) override {}
    ostrel::HKAuthorizationStatus authorizationStatus() const override {
        return ostrel::HKAuthorizationStatus::sharingAuthorized;
    }
    void requestAuthorization(AuthorizationCompletion completion) override {
        completion(ostrel::HKAuthorizationStatus::sharingAuthorized);
    }
    void userHasLoggedWeights(BoolCompletion completion) override { completion(true); }
    // Ignores the unit, the range and the date and hands over the full list. The numbers must
    // therefore already be in the unit chartOnce asks for, kilograms.
    void loadWeights(ostrel::WeightUnit, ostrel::DaysInPast, platform::Date,
                     WeightsCompletion completion) override {
        completion(weights_);
    }
    // Nothing is kept, so adding and deleting answer failure instead of pretending to have changed
    // the list.
    void addWeights(const Weights&, ostrel::WeightUnit, SuccessCompletion completion) override {
        completion(ostrel::Success::failure);
    }
    void deleteWeight(const std::shared_ptr<LoggedWeight>&, SuccessCompletion completion) override {
        completion(ostrel::Success::failure);
    }
    void getPreferredWeightUnit(UnitCompletion completion) override {
        completion(ostrel::WeightUnit::kilograms);
    }
    void deleteAllDataIfApplicable() override {}
    void syncDataIfNeeded() override {}

  private:
    const Weights weights_;
};

// Sets up process-wide state, the shared window manager among it, so only one may live at a time;
// medianChart and BM_MaxChart each hold theirs for one call.
struct Fixture {
    explicit Fixture(int days)
        : environment("America/New_York", "en_US"), clock(platform::Date(kNow)) {
        Weights weights;
        std::vector<std::shared_ptr<ostrel::Window>> history;
        // Counts down so that both lists run from the oldest day to yesterday. For d = 1 the day
        // is yesterday at noon, the weight is logged at 08:00 and the window runs from 12:00 to
        // 20:00. Steps are a fixed 86,400 seconds, so local times shift by an hour across a clock
        // change.
        for (int d = days; d >= 1; --d) {
            const double day = kNow - d * 86400.0;
            // Values repeat every 50 days between 70.0 and 74.9, the same on each run.
            weights.push_back(std::make_shared<LoggedWeight>(platform::Date(day - 4 * 3600),
                                                             70 + (d % 50) * 0.1,
                                                             ostrel::DataSource::currentApp()));
            history.push_back(std::make_shared<ostrel::Window>(platform::Date(day),
                                                               platform::Date(day + 8 * 3600)));
        }
        // The history is filled in before the manager is shared, and shared before the weight
        // manager exists, so nothing can see it half prepared.
        auto windows = std::make_shared<ostrel::WindowManager>(platform::Date(kNow));
        ostrel::WindowManagerTestPeer::setPreviousWindows(*windows, std::move(history));
        ostrel::WindowManager::setShared(windows);
        manager = std::make_shared<ostrel::WeightManager>(
            std::make_shared<AnswerAtOnce>(std::move(weights)));
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the data home
    // and the clock still stand, and the next fixture starts without this history.
    ~Fixture() { ostrel::WindowManager::setShared(nullptr); }

    // Milliseconds of one max chart, from the call to the delivered points.
    double chartOnce() {
        // Empty until the points arrive, which keeps a delivered count of zero apart from no
        // answer yet. The completion writes to this local by reference, so the function must not
        // return before it has run; the loop below sees to that.
        std::optional<std::size_t> count;
        const auto start = std::chrono::steady_clock::now();
        manager->generateGraphData(ostrel::DateRange(ostrel::DateRange::Kind::max),
                                   ostrel::WeightUnit::kilograms, platform::Date(kNow),
                                   [&](auto points) { count = points.size(); });
        while (!count) platform::DispatchQueue::main()->drainOne(std::chrono::milliseconds(1));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // Declaration order matters: the home, environment and clock are in place before the
    // constructor body makes dates and managers, and the weight manager is destroyed before them.
    platform::testing::ScopedDataHome home;
    platform::testing::ScopedEnvironment environment;
    platform::testing::FakeClock clock;
    std::shared_ptr<ostrel::WeightManager> manager;
};

// Takes the middle of the sorted times, the third of five, so one slow run, such as the first,
// does not move the result. Needs at least one repetition, since it indexes the list unchecked.
double medianChart(int days, int repetitions) {
    Fixture fixture(days);
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) times.push_back(fixture.chartOnce());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Keeps its own total around chartOnce and reports the mean, where the lines printed by main use a
// median. An x_floor below 1 is within the limit: 125 ms gives 0.5.
void BM_MaxChart(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) total += fixture.chartOnce();
    const double milliseconds = total / static_cast<double>(state.iterations());
    state.counters["ms"] = milliseconds;
    state.counters["floor_ms"] = kFloorMilliseconds;
    state.counters["x_floor"] = milliseconds / kFloorMilliseconds;
}
BENCHMARK(BM_MaxChart)->Arg(365)->Arg(3650)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the summary can follow the registered benchmarks.
// Initialize removes the flags it knows from argv; whatever is left over is reported and ends the
// run with 1.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Measured apart from the registered benchmarks, so these two figures are printed whatever
    // filter the command line sets.
    const double oneYear = medianChart(365, 5);
    const double tenYears = medianChart(3650, 5);
    std::printf(
        "max chart, 10 years of daily weights and windows: %.1f ms (floor %.0f ms, %.2fx floor)\n"
        "max chart, 1 year: %.1f ms; 10 years / 1 year: %.2f (linear in days: about 10)\n",
        tenYears, kFloorMilliseconds, tenYears / kFloorMilliseconds, oneYear, tenYears / oneYear);
    return 0;
}
