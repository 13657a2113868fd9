/*
 * Runs WeightManager's chart and table calls against fixed weights and turns their callbacks into
 * plain return values. WeightChartTest supplies a fixed clock and a shared WindowManager, and its
 * helpers drain the main queue until the result arrives. FixedWeightsStore serves the weights,
 * notes what it was asked, and can answer from threads of its own. civilDay gives tests a second
 * opinion on calendar days.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "OstrelKit/foundation/DateTestSupport.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/weight/WeightManager.h"
#include "platform/core/CivilDate.h"
#include "platform/testing/FakeClock.h"
#include "tests/OstrelKit/manager/WindowManagerTestSupport.h"
#include "tests/OstrelKit/weight/WeightStoreTestSupport.h"

namespace ostrel::testing {

using Point = WeightManager::WeightChartDataPoint;
using Rows = std::vector<std::shared_ptr<LoggedWeightWithMovingAverage>>;

// The local civil day of a date as days since 1970-01-01, from the C library's reading of
// the TZ variable: an oracle that shares nothing with ICU or the framework's calendar.
inline long civilDay(platform::Date date) {
    // Rounds down and not towards zero, so a moment before 1970 stays in its own second: -0.5
    // becomes -1, where a plain cast would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0: 15 June 2024 arrives as 124, 5 and 15.
    return static_cast<long>(platform::daysFromCivil(local.tm_year + 1900,
                                                     static_cast<unsigned>(local.tm_mon + 1),
                                                     static_cast<unsigned>(local.tm_mday)));
}

// Answers every load with the weights it holds, at once, or from a thread of its own when
// `offThread` is set; the thread waits for release() when `held` is set.
class FixedWeightsStore : public WeightManagerDataStore {
  public:
    explicit FixedWeightsStore(Weights weights = {}) : weights_(std::move(weights)) {}
    ~FixedWeightsStore() override {
        // Releases before joining, as a thread still held would never finish and join would wait
        // forever. The join keeps the members alive for as long as the threads use them.
        release();
        for (auto& thread : threads_) thread.join();
    }

    // Set both before the first load: they are plain members, and a load thread reads held.
    bool offThread = false;
    bool held = false;
    // The arguments of the latest load, empty until there has been one.
    std::optional<DaysInPast> askedRange;
    std::optional<platform::Date> askedReference;

    void release() {
        std::lock_guard lock(mutex_);
        // Stays set, so loads started later are not held either.
        released_ = true;
        releasedChanged_.notify_all();
    }

    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const override { return nullptr; }
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>&) override {}
    HKAuthorizationStatus authorizationStatus() const override {
        return HKAuthorizationStatus::sharingAuthorized;
    }
    void requestAuthorization(AuthorizationCompletion completion) override {
        completion(HKAuthorizationStatus::sharingAuthorized);
    }
    void userHasLoggedWeights(BoolCompletion completion) override { completion(!weights_.empty()); }
    // The unit, range and date do not affect the answer. Values come back as given, so a test
    // gives them in the unit it asks for.
    void loadWeights(WeightUnit, DaysInPast daysInPast, platform::Date referenceDate,
                     WeightsCompletion completion) override {
        askedRange = daysInPast;
        askedReference = referenceDate;
        if (!offThread) {
            completion(weights_);
            return;
        }
        threads_.emplace_back([this, completion = std::move(completion)] {
            {
                std::unique_lock lock(mutex_);
                // The predicate also covers a release that came before the wait began. The lock is
                // dropped before the completion runs, so the completion may call release itself.
                releasedChanged_.wait(lock, [&] { return released_ || !held; });
            }
            completion(weights_);
        });
    }
    void addWeights(const Weights&, WeightUnit, SuccessCompletion completion) override {
        completion(Success::failure);
    }
    void deleteWeight(const std::shared_ptr<LoggedWeight>&, SuccessCompletion completion) override {
        completion(Success::failure);
    }
    void getPreferredWeightUnit(UnitCompletion completion) override {
        completion(WeightUnit::kilograms);
    }
    void deleteAllDataIfApplicable() override {}
    void syncDataIfNeeded() override {}

  private:
    const Weights weights_;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
    std::vector<std::thread> threads_;
};

inline std::shared_ptr<LoggedWeight> weightOn(platform::Date date, double value) {
    return std::make_shared<LoggedWeight>(date, value, DataSource{"Scale", "com.example.scale"});
}

// A fresh data folder, New York and en_US, a fixed clock, and an empty shared window
// manager installed for the test and removed after it.
class WeightChartTest : public WeightStoreTest {
  protected:
    WeightChartTest() { installHistory({}); }
    // The shared manager is global to the process and would otherwise reach later tests.
    ~WeightChartTest() override { WindowManager::setShared(nullptr); }

    // The shared manager, with the given history (ascending) and current window.
    std::shared_ptr<WindowManager> installHistory(std::vector<std::shared_ptr<Window>> history,
                                                  std::shared_ptr<Window> current = nullptr) {
        // A new manager for each call, so no window of an earlier call remains.
        auto manager = std::make_shared<WindowManager>(clock_.now());
        WindowManagerTestPeer::setPreviousWindows(*manager, std::move(history));
        if (current) manager->updateActiveWindow(current);
        WindowManager::setShared(manager);
        return manager;
    }

    std::vector<Point> chart(const Weights& weights, const DateRange& range,
                             platform::Date referenceDate) {
        // A local manager is enough, because the other overload drains for the delivery before it
        // returns.
        WeightManager manager(std::make_shared<FixedWeightsStore>(weights));
        return chart(manager, range, referenceDate);
    }
    std::vector<Point> chart(WeightManager& manager, const DateRange& range,
                             platform::Date referenceDate) {
        std::optional<std::vector<Point>> points;
        manager.generateGraphData(range, WeightUnit::kilograms, referenceDate,
                                  [&](std::vector<Point> delivered) {
                                      EXPECT_TRUE(platform::DispatchQueue::isMainThread());
                                      EXPECT_FALSE(points.has_value()) << "called twice";
                                      points = std::move(delivered);
                                  });
        // The completion must not run inside generateGraphData, even though this store answers at
        // once.
        EXPECT_FALSE(points.has_value()) << "delivered before returning";
        drainMainUntil([&] { return points.has_value(); });
        // Runs what is still queued while points is alive, so that a second delivery meets the
        // check above and not a dangling reference.
        platform::DispatchQueue::main()->drainAll();
        return points.value_or(std::vector<Point>{});
    }

    Rows table(const Weights& weights, platform::Date referenceDate) {
        WeightManager manager(std::make_shared<FixedWeightsStore>(weights));
        std::optional<Rows> rows;
        // Held to the chart's terms: on the main thread, and after generateTableData has returned.
        manager.generateTableData(WeightUnit::kilograms, referenceDate, [&](Rows delivered) {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            rows = std::move(delivered);
        });
        EXPECT_FALSE(rows.has_value()) << "delivered before returning";
        drainMainUntil([&] { return rows.has_value(); });
        return rows.value_or(Rows{});
    }

    platform::testing::FakeClock clock_{test::utc(2024, 6, 15, 16)};
};

// Keeps order and repeats, so one comparison with a list checks gaps, order and duplicates.
inline std::vector<std::int64_t> daysAgoOf(const std::vector<Point>& points) {
    std::vector<std::int64_t> days;
    for (const auto& point : points) days.push_back(point.daysAgo);
    return days;
}

}  // namespace ostrel::testing
