/*
 * Supplies tests with a scripted health store and with ways to wait for results that arrive on
 * other threads. The fixture hands its scripted store and its retry recorder to a
 * WeightManagerHealthKitStore, so a test can seed samples, let the store work and read the samples
 * back through a query. Answers are collected by pumping the main queue, while scheduled retries
 * sit in a list until a test runs them. The callbacks handed out here point back to the object
 * that made them, which must therefore outlive them.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "OstrelKit/weight/WeightManagerHealthKitStore.h"
#include "platform/core/CivilDate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testing/ScriptedHealthStore.h"
#include "tests/OstrelKit/weight/WeightStoreTestSupport.h"

namespace ostrel::testing {

using platform::testing::ScriptedHealthStore;

// A UTC moment as a Date.
inline platform::Date utc(std::int64_t year, unsigned month, unsigned day, int hour = 0,
                          int minute = 0, int second = 0) {
    // Date counts seconds from the start of 2001, so the day number is taken relative to that day:
    // utc(2001, 1, 2, 1) gives 1 * 86400 + 3600 = 90000.
    const std::int64_t days =
        platform::daysFromCivil(year, month, day) - platform::daysFromCivil(2001, 1, 1);
    return platform::Date(static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second));
}

inline platform::HKQuantityType bodyMass() {
    return *platform::HKQuantityType::quantityType(platform::HKQuantityTypeIdentifierBodyMass);
}

// Carries the app's own name and bundle identifier, so a sample added under it matches a record
// whose source is DataSource::currentApp().
inline platform::HKSource appHealthSource() {
    const DataSource app = DataSource::currentApp();
    return {app.name, app.bundleIdentifier};
}

inline const platform::HKSource kScaleSource{"Smart Scale", "com.example.scale"};

// One answer that may come on any thread; take() pumps the main queue while it waits.
template <class T>
class Answer {
  public:
    void set(T value) {
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(value_.has_value()) << "answered twice";
        value_ = std::move(value);
        // Notes the thread that delivered the answer, not the one that reads it.
        onMain_ = platform::DispatchQueue::isMainThread();
    }
    std::function<void(T)> callback() {
        return [this](T value) { set(std::move(value)); };
    }
    bool ready() const {
        std::lock_guard lock(mutex_);
        return value_.has_value();
    }
    T take() {
        // The lock comes after the wait because ready() and set() take the same non-recursive
        // mutex; holding it here would keep the answer from ever being stored.
        drainMainUntil([&] { return ready(); });
        std::lock_guard lock(mutex_);
        // Not every answer type has a default; a missing answer fails the test here.
        return value_.value();
    }
    bool onMain() const {
        std::lock_guard lock(mutex_);
        return onMain_;
    }

  private:
    mutable std::mutex mutex_;
    std::optional<T> value_;
    bool onMain_ = false;
};

// Keeps the retries a store schedules, so a test runs them when it chooses.
class RecordingScheduler {
  public:
    WeightManagerHealthKitStore::RetryScheduler scheduler() {
        return [this](double delay, std::function<void()> retry) {
            std::lock_guard lock(mutex_);
            delays_.push_back(delay);
            retries_.push_back(std::move(retry));
            changed_.notify_all();
        };
    }
    // Blocks until `count` retries were scheduled in all.
    void waitFor(std::size_t count) {
        // Waits without serving the main queue, and counts retries that have already run as well
        // as those still kept.
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return delays_.size() >= count;
        })) << "no retry was scheduled";
    }
    std::vector<double> delays() const {
        std::lock_guard lock(mutex_);
        return delays_;
    }
    // Runs the retry scheduled `index`-th, on the calling (main) thread.
    void run(std::size_t index) {
        std::function<void()> retry;
        {
            std::lock_guard lock(mutex_);
            // The retry is moved out and called after the lock is released, since a retry that
            // schedules another one re-enters the recorder and would deadlock. The used slot stays
            // in the list, so later indexes keep their meaning and an index is good for one run.
            retry = std::move(retries_.at(index));
        }
        retry();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<double> delays_;
    std::vector<std::function<void()>> retries_;
};

// A fresh data folder with a scripted health store that allows body mass, and no
// consent prompt.
class HealthStoreTest : public WeightStoreTest {
  protected:
    // Installing an empty prompt returns the one before it, which the destructor puts back; the
    // prompt is set through a static call and would otherwise leak into later tests.
    HealthStoreTest()
        : previousPrompt_(platform::HKHealthStore::setAuthorizationPrompt({})),
          health_(std::make_shared<ScriptedHealthStore>(appHealthSource())) {
        health_->setAuthorizationStatus(bodyMass(),
                                        platform::HKAuthorizationStatus::sharingAuthorized);
    }
    ~HealthStoreTest() override {
        platform::HKHealthStore::setAuthorizationPrompt(previousPrompt_);
    }

    std::shared_ptr<WeightManagerHealthKitStore> makeHealthKitStore() {
        return std::make_shared<WeightManagerHealthKitStore>(health_, scheduler_.scheduler());
    }

    platform::HKQuantitySample addSample(double kilograms, platform::Date at,
                                         const platform::HKSource& source = kScaleSource) {
        return health_->addSample(source, kilograms, at, at);
    }

    // Every stored body-mass sample, oldest first.
    std::vector<platform::HKQuantitySample> storedSamples() {
        Answer<std::vector<platform::HKQuantitySample>> answer;
        health_->execute(platform::HKSampleQuery(
            bodyMass(), std::nullopt, platform::HKObjectQueryNoLimit,
            {{platform::HKSortDescriptor::Key::startDate, true}},
            [&](auto samples, platform::HKErrorPointer) {
                // A query that delivers no list reads as an empty one; the error is not looked at.
                answer.set(samples.value_or(std::vector<platform::HKQuantitySample>{}));
            }));
        return answer.take();
    }

    platform::HKHealthStore::AuthorizationPrompt previousPrompt_;
    std::shared_ptr<ScriptedHealthStore> health_;
    RecordingScheduler scheduler_;
};

}  // namespace ostrel::testing
