#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "OstrelKit/weight/WeightManagerDataStore.h"
#include "platform/health/HKHealthStore.h"

namespace ostrel {

// The health store's unit for a weight unit, and back (any unit but pound, kilogram and
// stone reads as pounds).
platform::HKUnit healthKitUnit(WeightUnit unit);
WeightUnit weightUnitFromHealthKitUnit(const platform::HKUnit& unit);

// Weights kept as body-mass samples of the health store, of every source. Holds no list:
// every answer comes from a fresh query. Load results arrive on the health store's queue;
// every other completion, and after it the delegate, on the main queue. A load that fails
// with an error outside the health store's domain (and not "not determined") is retried
// after kLoadRetryDelay, at most kMaximumLoadRetries times in a row, the count shared by
// every load of the process. Continuations hold the store weakly: a store released
// mid-chain ends the chain, and the caller still gets an empty list or failure.
// Make it with std::make_shared.
class WeightManagerHealthKitStore final
    : public WeightManagerDataStore,
      public std::enable_shared_from_this<WeightManagerHealthKitStore> {
  public:
    static constexpr double kLoadRetryDelay = 0.5;
    static constexpr int kMaximumLoadRetries = 2;
    // Runs `retry` on the main queue after `delay` seconds.
    using RetryScheduler = std::function<void(double delay, std::function<void()> retry)>;

    // A new health store of the current data folder, saving as the app.
    WeightManagerHealthKitStore();
    // Over the given health store; retries scheduled by `scheduler` (none: the main queue).
    explicit WeightManagerHealthKitStore(std::shared_ptr<platform::HKHealthStore> health,
                                         RetryScheduler scheduler = {});

    const std::shared_ptr<platform::HKHealthStore>& health() const { return health_; }
    const platform::HKQuantityType& weightIdentifier() const { return weightIdentifier_; }
    // The process-wide count of retries scheduled in a row.
    static int loadRetryCount();

    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const override;
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) override;

    // sharingDenied without health data, else the health store's status for body mass.
    HKAuthorizationStatus authorizationStatus() const override;
    // Asks to share and read body mass; answers the status read afterwards, whatever the
    // request's own outcome.
    void requestAuthorization(AuthorizationCompletion completion) override;
    // Whether the largest body-mass sample ever is above 0 lb; false on any error.
    void userHasLoggedWeights(BoolCompletion completion) override;
    // Newest first, leaving out Setting::hiddenWeights and samples not after
    // Setting::hideWeightsEarlierThanDate.
    void loadWeights(WeightUnit unit, DaysInPast daysInPast, platform::Date referenceDate,
                     WeightsCompletion completion) override;
    // One save of one sample per record; failure when the health store refused it.
    void addWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights, WeightUnit unit,
                    SuccessCompletion completion) override;
    // Deletes the first sample of the record's calendar day (midnight to the next midnight)
    // that starts exactly at its date; failure when there is none or the delete is refused.
    void deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                      SuccessCompletion completion) override;
    // The user's preferred body-mass unit; pounds when the store gives none.
    void getPreferredWeightUnit(UnitCompletion completion) override;
    void deleteAllDataIfApplicable() override {}
    void syncDataIfNeeded() override {}

  private:
    // Tells the delegate, if there is one, now (the caller is on the main queue).
    void notifyDelegate() const;

    const std::shared_ptr<platform::HKHealthStore> health_;
    const platform::HKQuantityType weightIdentifier_;
    const RetryScheduler scheduler_;
    mutable std::mutex mutex_;
    std::weak_ptr<WeightManagerDataStoreDelegate> delegate_;
};

}  // namespace ostrel
