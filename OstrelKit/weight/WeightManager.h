#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OstrelKit/weight/WeightManagerDataStore.h"

namespace ostrel {

// The one entry to weight tracking: picks a store at construction, forwards every weight
// operation to it, and remembers in the shared defaults whether the user ever logged a
// weight. Completions arrive where the store delivers them. No lock or queue of its own;
// any thread may call.
class WeightManager {
  public:
    static constexpr const char* kUserHasLoggedWeightsKey = "WeightManager.UserHasLoggedWeights";
    static constexpr const char* kUnknownDataStoreTypeMessage = "Unknown data store type";

    using WeightsCompletion = WeightManagerDataStore::WeightsCompletion;
    using SuccessCompletion = WeightManagerDataStore::SuccessCompletion;

    // healthKit takes the health store where the device has health data, else the defaults
    // store; userDefaults the defaults store; stubbed an empty defaults store that stores nothing.
    explicit WeightManager(WeightManagerDataStoreType specificDataStoreType);
    // Over a store of the caller's choice.
    explicit WeightManager(std::shared_ptr<WeightManagerDataStore> dataStore);

    // The process-wide manager over healthKit, made on first use (safe when threads race).
    static const std::shared_ptr<WeightManager>& shared();

    const std::shared_ptr<WeightManagerDataStore>& dataStore() const { return dataStore_; }
    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const {
        return dataStore_->delegate();
    }
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) {
        dataStore_->setDelegate(delegate);
    }
    // healthKit for the health and multi stores, userDefaults for the defaults store.
    WeightManagerDataStoreType dataStoreType() const;
    // sharingDenied on a device without health data, else the store's.
    HKAuthorizationStatus authorizationStatus() const;

    void processSessionStart() { dataStore_->syncDataIfNeeded(); }
    void requestAuthorization(WeightManagerDataStore::AuthorizationCompletion completion) {
        dataStore_->requestAuthorization(std::move(completion));
    }
    // true at once once any manager of the app group added a weight; else the store's answer.
    void userHasLoggedWeights(WeightManagerDataStore::BoolCompletion completion);
    void loadWeights(WeightUnit unit, DaysInPast daysInPast, platform::Date referenceDate,
                     WeightsCompletion completion) {
        dataStore_->loadWeights(unit, daysInPast, referenceDate, std::move(completion));
    }
    void addWeight(const std::shared_ptr<LoggedWeight>& weight, WeightUnit unit,
                   SuccessCompletion completion) {
        addWeights({weight}, unit, std::move(completion));
    }
    // Sets the has-logged flag first, whatever the store then reports.
    void addWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights, WeightUnit unit,
                    SuccessCompletion completion);
    void deleteWeight(const std::shared_ptr<LoggedWeight>& weight, SuccessCompletion completion) {
        dataStore_->deleteWeight(weight, std::move(completion));
    }
    // Deletes the old record, then adds the new one in `unit`; a failed delete adds nothing.
    void updateWeight(const std::shared_ptr<LoggedWeight>& oldWeight,
                      const std::shared_ptr<LoggedWeight>& newWeight, WeightUnit unit,
                      SuccessCompletion completion);
    void getPreferredWeightUnit(WeightManagerDataStore::UnitCompletion completion) {
        dataStore_->getPreferredWeightUnit(std::move(completion));
    }
    // Every stored weight as CSV text (see WeightCSV.h).
    void exportToTextRepresentation(std::function<void(std::string)> completion);
    // Adds the rows of the text whose second is not stored yet, as kilograms; answers the
    // added weights, or none when the store failed the add.
    void importData(std::string text, WeightsCompletion completion);
    // The store's own weights are removed; the has-logged flag stays.
    void deleteAllData() { dataStore_->deleteAllDataIfApplicable(); }

  private:
    static void addWeights(const std::shared_ptr<WeightManagerDataStore>& store,
                           const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                           WeightUnit unit, SuccessCompletion completion);

    const std::shared_ptr<WeightManagerDataStore> dataStore_;
};

}  // namespace ostrel
