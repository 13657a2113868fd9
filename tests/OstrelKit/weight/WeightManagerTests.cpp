/*
 * Checks how WeightManager picks its store, sets the flag that weights were logged, and carries
 * out an update as a delete followed by an add. Some tests run on the defaults store;
 * ScriptedStore and RefusingStore step in where a delete or an add has to fail at a chosen moment.
 * Completions are expected before the call returns, so answers are caught in optionals and read
 * right after it. The flag lives in the shared defaults and not in a store, so it can be set while
 * the store is empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/core/DataFolder.h"
#include "platform/health/HKHealthStore.h"
#include "tests/OstrelKit/weight/WeightStoreTestSupport.h"

namespace ostrel {
namespace {

using testing::loadAll;
using testing::weightAt;
using testing::Weights;

// A store that answers as told and records what it was asked.
class ScriptedStore : public WeightManagerDataStore {
  public:
    // Set before the call under test. A failure changes only the answer; the request is recorded
    // all the same.
    Success deleteAnswer = Success::success;
    Success addAnswer = Success::success;
    int deletes = 0;
    // One entry for each call, so an add of an empty list shows up too, and no entries means no
    // add was tried.
    std::vector<Weights> adds;
    bool hasLogged = false;

    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const override { return nullptr; }
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>&) override {}
    HKAuthorizationStatus authorizationStatus() const override {
        return HKAuthorizationStatus::sharingAuthorized;
    }
    void requestAuthorization(AuthorizationCompletion completion) override {
        completion(HKAuthorizationStatus::sharingAuthorized);
    }
    void userHasLoggedWeights(BoolCompletion completion) override { completion(hasLogged); }
    void loadWeights(WeightUnit, DaysInPast, platform::Date,
                     WeightsCompletion completion) override {
        // Empty whatever was added; tests with this store look at its records of calls instead.
        completion({});
    }
    void addWeights(const Weights& weights, WeightUnit, SuccessCompletion completion) override {
        adds.push_back(weights);
        completion(addAnswer);
    }
    void deleteWeight(const std::shared_ptr<LoggedWeight>&, SuccessCompletion completion) override {
        ++deletes;
        completion(deleteAnswer);
    }
    void getPreferredWeightUnit(UnitCompletion completion) override {
        completion(WeightUnit::kilograms);
    }
    void deleteAllDataIfApplicable() override {}
    void syncDataIfNeeded() override {}
};

// A stubbed defaults store that refuses as many adds as it is told to, then stores again.
class RefusingStore : public WeightManagerDataStore {
  public:
    // Set this after storing a starting record, since that add would use up a refusal too.
    int addsToRefuse = 0;
    // Keeps the real records, so loading after a refusal shows whether an old one was put back.
    const std::shared_ptr<WeightManagerUserDefaultsStore> inner =
        std::make_shared<WeightManagerUserDefaultsStore>(true);

    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const override { return nullptr; }
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>&) override {}
    HKAuthorizationStatus authorizationStatus() const override {
        return inner->authorizationStatus();
    }
    void requestAuthorization(AuthorizationCompletion completion) override {
        inner->requestAuthorization(std::move(completion));
    }
    void userHasLoggedWeights(BoolCompletion completion) override {
        inner->userHasLoggedWeights(std::move(completion));
    }
    void loadWeights(WeightUnit unit, DaysInPast daysInPast, platform::Date referenceDate,
                     WeightsCompletion completion) override {
        inner->loadWeights(unit, daysInPast, referenceDate, std::move(completion));
    }
    void addWeights(const Weights& weights, WeightUnit unit,
                    SuccessCompletion completion) override {
        // A refused add never reaches inner, so the stored records stay as they were. Each refusal
        // is used up: with 1 left, this add fails and the next goes through.
        if (addsToRefuse > 0) {
            --addsToRefuse;
            completion(Success::failure);
            return;
        }
        inner->addWeights(weights, unit, std::move(completion));
    }
    void deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                      SuccessCompletion completion) override {
        inner->deleteWeight(weight, std::move(completion));
    }
    void getPreferredWeightUnit(UnitCompletion completion) override {
        inner->getPreferredWeightUnit(std::move(completion));
    }
    void deleteAllDataIfApplicable() override { inner->deleteAllDataIfApplicable(); }
    void syncDataIfNeeded() override {}
};

bool hasLoggedFlag() {
    // Reads the defaults directly, so the check does not depend on the manager's own answer.
    return sharedUserDefaults()->boolValue(WeightManager::kUserHasLoggedWeightsKey);
}

class WeightManagerTest : public testing::WeightStoreTest {};

TEST_F(WeightManagerTest, StubbedManagerIsADefaultsStoreThatStartsEmpty) {
    environment_.set(platform::appNames().noHealthDataVariable, "1");
    // This weight goes to the ordinary defaults store. The stubbed manager reports the same store
    // type but must not see the weight; only the flag is common to both.
    WeightManager(WeightManagerDataStoreType::userDefaults)
        .addWeight(weightAt(1, 70), WeightUnit::kilograms, [](Success) {});
    WeightManager stubbed(WeightManagerDataStoreType::stubbed);
    EXPECT_EQ(stubbed.dataStoreType(), WeightManagerDataStoreType::userDefaults);
    EXPECT_TRUE(loadAll(*stubbed.dataStore()).empty());
    // The flag another manager set answers at once, whatever this store holds.
    std::optional<bool> logged;
    stubbed.userHasLoggedWeights([&](bool answer) { logged = answer; });
    EXPECT_EQ(logged, true);
    // No health data here: denied, whatever the defaults store would say.
    EXPECT_EQ(stubbed.authorizationStatus(), HKAuthorizationStatus::sharingDenied);
    // Without health data, asking for the health store gives the defaults store as well.
    EXPECT_EQ(WeightManager(WeightManagerDataStoreType::healthKit).dataStoreType(),
              WeightManagerDataStoreType::userDefaults);
}

TEST_F(WeightManagerTest, EveryAddSetsTheFlagForGood) {
    WeightManager manager(WeightManagerDataStoreType::userDefaults);
    std::optional<bool> logged;
    manager.userHasLoggedWeights([&](bool answer) { logged = answer; });
    EXPECT_EQ(logged, false);
    std::optional<Success> added;
    // Even an add with no weight in it succeeds and sets the flag.
    manager.addWeights({}, WeightUnit::pounds, [&](Success s) { added = s; });
    EXPECT_EQ(added, Success::success);
    EXPECT_TRUE(hasLoggedFlag());
    // Deleting the data does not take the flag back. The old answer is cleared next, so a
    // completion that is never called cannot pass.
    manager.deleteAllData();
    logged.reset();
    manager.userHasLoggedWeights([&](bool answer) { logged = answer; });
    EXPECT_EQ(logged, true);
    manager.processSessionStart();  // nothing to move on a defaults store
}

TEST_F(WeightManagerTest, FailureOfTheStoreStillSetsTheFlagAndReachesTheCaller) {
    auto store = std::make_shared<ScriptedStore>();
    store->addAnswer = Success::failure;
    WeightManager manager(store);
    std::optional<Success> added;
    // The store refuses, and two things still have to happen: the caller gets the failure, and the
    // flag is set as for an add that worked.
    manager.addWeight(weightAt(1, 70), WeightUnit::kilograms, [&](Success s) { added = s; });
    EXPECT_EQ(added, Success::failure);
    EXPECT_TRUE(hasLoggedFlag());
}

TEST_F(WeightManagerTest, UpdateDeletesThenAdds) {
    WeightManager manager(WeightManagerDataStoreType::userDefaults);
    manager.addWeight(weightAt(100, 70), WeightUnit::kilograms, [](Success) {});
    std::optional<Success> updated;
    // Same date and source, another number: the number is replaced.
    manager.updateWeight(weightAt(100, 0), weightAt(100, 160), WeightUnit::pounds,
                         [&](Success s) { updated = s; });
    EXPECT_EQ(updated, Success::success);
    auto weights = loadAll(*manager.dataStore());
    ASSERT_EQ(weights.size(), 1u);
    // The update was given in pounds and the weight is read back in kilograms: 160 * 0.45359237 =
    // 72.5747792.
    EXPECT_EQ(weights[0]->weight(), 160 * 0.45359237);
    // Another date: the old one is gone.
    manager.updateWeight(weightAt(100, 0), weightAt(200, 71), WeightUnit::kilograms,
                         [](Success) {});
    // The record named for deletion carried the number 0 while the stored one held about 72.57, so
    // the delete has to find it without comparing numbers.
    weights = loadAll(*manager.dataStore());
    ASSERT_EQ(weights.size(), 1u);
    EXPECT_EQ(weights[0]->date(), platform::Date(200));
}

TEST_F(WeightManagerTest, FailedDeleteEndsTheUpdate) {
    auto store = std::make_shared<ScriptedStore>();
    store->deleteAnswer = Success::failure;
    std::optional<Success> updated;
    {
        WeightManager manager(store);
        manager.updateWeight(weightAt(1, 1), weightAt(2, 2), WeightUnit::kilograms,
                             [&](Success s) { updated = s; });
    }
    EXPECT_EQ(updated, Success::failure);
    EXPECT_EQ(store->deletes, 1);
    // An add after a failed delete would leave both the old and the new record. The flag stays
    // unset because it goes with adding, which was never reached.
    EXPECT_TRUE(store->adds.empty());
    EXPECT_FALSE(hasLoggedFlag());
}

// The delete has gone through when the add fails: the old record is put back, so the
// failed update loses nothing.
TEST_F(WeightManagerTest, AFailedAddPutsTheOldRecordBack) {
    struct Case {
        const char* what;
        // Counted from the update on: the first refusal hits the new record, the second the
        // attempt to put the old one back.
        int addsToRefuse;
        Success expected;
        std::vector<double> kept;  // kilograms
    };
    // With one refusal the 70 is back, yet the update still answers failure, as the new weight was
    // not stored. With two, neither record is left.
    for (const Case& c : {Case{"the add refused", 1, Success::failure, {70}},
                          Case{"the add and the restore refused", 2, Success::failure, {}},
                          Case{"nothing refused", 0, Success::success, {71}}}) {
        SCOPED_TRACE(c.what);
        auto store = std::make_shared<RefusingStore>();
        WeightManager manager(store);
        manager.addWeight(weightAt(100, 70), WeightUnit::kilograms, [](Success) {});
        store->addsToRefuse = c.addsToRefuse;
        std::optional<Success> updated;
        // Another date, so the old and the new record are told apart.
        manager.updateWeight(weightAt(100, 70), weightAt(200, 71), WeightUnit::kilograms,
                             [&](Success s) {
                                 // Putting the old record back is an add with an answer of its
                                 // own, which must not reach the caller as a second one.
                                 EXPECT_FALSE(updated.has_value()) << "answered twice";
                                 updated = s;
                             });
        EXPECT_EQ(updated, c.expected);
        std::vector<double> kept;
        for (const auto& weight : loadAll(*store)) kept.push_back(weight->weight());
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(WeightManagerTest, SharedIsOneInstance) {
    EXPECT_EQ(WeightManager::shared(), WeightManager::shared());
}

TEST(WeightManagerDeathTest, UnknownStoreKindStops) {
    // ScriptedStore is none of the kinds the manager can name. Building a manager on it works, as
    // in the tests above; only asking for the kind stops the process.
    WeightManager manager(std::make_shared<ScriptedStore>());
    // gtest runs the statement in a child process and searches its error output for the pattern,
    // so the wording and the number in it are both part of the check.
    EXPECT_DEATH(manager.dataStoreType(), "Unknown data store type.*WeightManager, line 162");
}

}  // namespace
}  // namespace ostrel
