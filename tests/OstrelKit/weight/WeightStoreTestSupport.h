/*
 * Gives weight store tests a clean fixture and a way to wait for answers that arrive through the
 * main queue. loadAll starts a load and then drains that queue itself until the callback has
 * filled its result. storedWeights goes past the store and decodes the saved bytes directly, so a
 * test can check what was written apart from what is loaded.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "OstrelKit/weight/WeightManagerDataStore.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel::testing {

using Weights = std::vector<std::shared_ptr<LoggedWeight>>;

inline std::shared_ptr<LoggedWeight> weightAt(double date, double value,
                                              DataSource source = {"Health",
                                                                   "com.example.health"}) {
    return std::make_shared<LoggedWeight>(platform::Date(date), value, std::move(source));
}

// Runs main-queue work until `done` holds; a store that never answers fails the test
// instead of hanging it.
template <class Predicate>
void drainMainUntil(Predicate done) {
    // A steady clock keeps the ten-second limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        // A fatal assertion leaves only this function, so the caller runs on after a timeout. That
        // is why loadAll falls back to an empty list.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer on the main queue";
        platform::DispatchQueue::main()->drainOne(std::chrono::milliseconds(100));
    }
}

inline Weights loadAll(WeightManagerDataStore& store, WeightUnit unit = WeightUnit::kilograms) {
    std::optional<Weights> loaded;
    store.loadWeights(unit, DaysInPast::max(), platform::Date(0),
                      [&](Weights weights) { loaded = std::move(weights); });
    drainMainUntil([&] { return loaded.has_value(); });
    return loaded.value_or(Weights{});
}

// The list stored under the weights key, decoded; none when absent or unreadable.
inline std::optional<Weights> storedWeights() {
    const auto bytes = sharedUserDefaults()->data(WeightManagerUserDefaultsStore::kWeightsKey);
    if (!bytes) return std::nullopt;
    try {
        return platform::JSONDecoder().decode<Weights>(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A fresh data folder, a fixed zone and locale, and a main queue left empty.
class WeightStoreTest : public ::testing::Test {
  protected:
    WeightStoreTest() : environment_("America/New_York", "en_US") { Setting::resetForTesting(); }
    ~WeightStoreTest() override {
        // Members are destroyed after this body, so leftover queue work still runs while the
        // test's environment and data folder are in place.
        platform::DispatchQueue::main()->drainAll();
        Setting::resetForTesting();
    }

    platform::testing::ScopedEnvironment environment_;
    platform::testing::ScopedDataHome home_;
};

struct RecordingDelegate : WeightManagerDataStoreDelegate {
    int updates = 0;
    bool calledOffMain = false;
    void dataStoreDidUpdate() override {
        ++updates;
        // The flag is never cleared here, so one update off the main thread still shows after
        // later ones on it.
        if (!platform::DispatchQueue::isMainThread()) calledOffMain = true;
    }
};

}  // namespace ostrel::testing
