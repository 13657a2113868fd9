/*
 * Chooses a weight store once, at construction, and passes weight operations on to it. Adding also
 * sets a flag in the shared defaults, which later answers whether the user has logged weights
 * without asking the store. Updating, exporting and importing are chains of store calls, each step
 * started from the completion of the one before. Those chains capture the store rather than the
 * manager, so they can finish after the manager is gone.
 */
#include "OstrelKit/weight/WeightManager.h"

#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightCSV.h"
#include "OstrelKit/weight/WeightManagerHealthKitStore.h"
#include "OstrelKit/weight/WeightManagerMultiStore.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/core/FatalError.h"
#include "platform/health/HKHealthStore.h"

namespace ostrel {

namespace {

bool isHealthDataAvailable() { return platform::HKHealthStore::isHealthDataAvailable(); }

std::shared_ptr<WeightManagerDataStore> makeStore(WeightManagerDataStoreType type) {
    switch (type) {
        case WeightManagerDataStoreType::healthKit:
            if (isHealthDataAvailable()) {
                return std::make_shared<WeightManagerMultiStore>(
                    std::make_shared<WeightManagerHealthKitStore>(),
                    std::make_shared<WeightManagerUserDefaultsStore>(false));
            }
            return std::make_shared<WeightManagerUserDefaultsStore>(false);
        case WeightManagerDataStoreType::userDefaults:
            return std::make_shared<WeightManagerUserDefaultsStore>(false);
        case WeightManagerDataStoreType::stubbed:
            return std::make_shared<WeightManagerUserDefaultsStore>(true);
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return std::make_shared<WeightManagerUserDefaultsStore>(false);
}

}  // namespace

WeightManager::WeightManager(WeightManagerDataStoreType specificDataStoreType)
    : dataStore_(makeStore(specificDataStoreType)) {}

WeightManager::WeightManager(std::shared_ptr<WeightManagerDataStore> dataStore)
    : dataStore_(std::move(dataStore)) {}

const std::shared_ptr<WeightManager>& WeightManager::shared() {
    // Never destroyed: its stores' queues may still use it while the process exits.
    static const auto& instance = *new std::shared_ptr<WeightManager>(
        std::make_shared<WeightManager>(WeightManagerDataStoreType::healthKit));
    return instance;
}

// Judges by the store's class, not by the type once asked for. A stubbed manager therefore reports
// userDefaults, and so does a healthKit one built on a device without health data. A store of
// another class, passed to the second constructor, stops the process.
WeightManagerDataStoreType WeightManager::dataStoreType() const {
    if (dynamic_cast<const WeightManagerHealthKitStore*>(dataStore_.get()) ||
        dynamic_cast<const WeightManagerMultiStore*>(dataStore_.get())) {
        return WeightManagerDataStoreType::healthKit;
    }
    if (dynamic_cast<const WeightManagerUserDefaultsStore*>(dataStore_.get())) {
        return WeightManagerDataStoreType::userDefaults;
    }
    platform::fatalError(kUnknownDataStoreTypeMessage, "WeightManager", 162);
}

HKAuthorizationStatus WeightManager::authorizationStatus() const {
    if (!isHealthDataAvailable()) return HKAuthorizationStatus::sharingDenied;
    return dataStore_->authorizationStatus();
}

// With the flag set, the completion runs before this call returns; otherwise it runs whenever the
// store answers. An unset flag is not a "no", so the store is still asked, and its answer is not
// written to the flag.
void WeightManager::userHasLoggedWeights(WeightManagerDataStore::BoolCompletion completion) {
    if (sharedUserDefaults()->boolValue(kUserHasLoggedWeightsKey)) {
        completion(true);
        return;
    }
    dataStore_->userHasLoggedWeights(std::move(completion));
}

void WeightManager::addWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                               WeightUnit unit, SuccessCompletion completion) {
    addWeights(dataStore_, weights, unit, std::move(completion));
}

// Static and given its store, so that the continuations of updateWeight and importData can call it
// without a manager.
void WeightManager::addWeights(const std::shared_ptr<WeightManagerDataStore>& store,
                               const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                               WeightUnit unit, SuccessCompletion completion) {
    sharedUserDefaults()->set(platform::PropertyListValue(true), kUserHasLoggedWeightsKey);
    store->addWeights(weights, unit, std::move(completion));
}

// Deleting comes first because two records with the same date and source compare equal whatever
// their numbers: after a change from 80 to 79 alone, operator== could not tell the old record from
// the new. Both numbers must be in the given unit, as the old one may be added back in it.
void WeightManager::updateWeight(const std::shared_ptr<LoggedWeight>& oldWeight,
                                 const std::shared_ptr<LoggedWeight>& newWeight, WeightUnit unit,
                                 SuccessCompletion completion) {
    // The continuation holds the store, not this manager, so it outlives a released manager.
    dataStore_->deleteWeight(oldWeight, [store = dataStore_, oldWeight, newWeight, unit,
                                         completion = std::move(completion)](Success deleted) {
        if (deleted == Success::failure) {
            completion(Success::failure);
            return;
        }
        // Each nested continuation copies what it needs, as the store may answer after the
        // enclosing one has returned. The restoring add goes straight to the store, since this add
        // has already set the flag.
        addWeights(store, {newWeight}, unit, [store, oldWeight, unit, completion](Success added) {
            if (added == Success::success) {
                completion(Success::success);
                return;
            }
            // The old record is already gone: put it back, so that a failed update loses
            // nothing. The caller hears once the store has answered.
            store->addWeights({oldWeight}, unit, [completion](Success restored) {
                if (restored == Success::failure) {
                    LoggingManager::shared()->debugFatalError(
                        "A weight could not be changed, and the record it replaced could not "
                        "be put back.");
                }
                // Still a failure when the old record was restored, because the requested change
                // did not happen.
                completion(Success::failure);
            });
        });
    });
}

void WeightManager::exportToTextRepresentation(std::function<void(std::string)> completion) {
    // Read before the load, so a setting changed while the store works does not alter this export.
    // The weights themselves are loaded in kilograms, which weightCSV expects.
    const WeightUnit preferred = Setting::weightUnit().value();
    dataStore_->loadWeights(WeightUnit::kilograms, DaysInPast::max(), now(),
                            [preferred, completion = std::move(completion)](auto weights) {
                                completion(weightCSV(weights, preferred));
                            });
}

void WeightManager::importData(std::string text, WeightsCompletion completion) {
    dataStore_->loadWeights(
        WeightUnit::kilograms, DaysInPast::max(), now(),
        [store = dataStore_, text = std::move(text),
         completion = std::move(completion)](auto existing) {
            // Comparing against everything stored lets the same file be imported twice: the second
            // time, rows whose second is already stored are left out.
            auto added = newWeightsFromCSV(text, existing);
            addWeights(store, added, WeightUnit::kilograms, [added, completion](Success result) {
                // An empty answer has two meanings: the store failed the add, or the text held no
                // new weights.
                completion(result == Success::success
                               ? added
                               : std::vector<std::shared_ptr<LoggedWeight>>{});
            });
        });
}

}  // namespace ostrel
