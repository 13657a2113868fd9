#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "OstrelKit/weight/WeightManagerDataStore.h"
#include "OstrelKit/weight/WeightManagerHealthKitStore.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {
class DispatchGroup;
}

namespace ostrel {

// The health store first and the defaults store as fallback, seen as one store: loads
// join both (health records, then the defaults' ones), writes go to the health store and
// fall back to the defaults store when it refuses. A synchronisation moves the weights
// kept in the defaults into the health store once sharing is authorised, and removes them
// from the defaults afterwards; it runs one at a time on the store's own serial queue,
// which waits there while the steps run on the main queue.
//
// Every completion reaches the caller on the main queue, and the delegate hears of a
// change after it. Continuations hold the store weakly: a store released mid-chain ends
// the chain, and the caller still gets false, an empty list or failure. Make it with
// std::make_shared.
class WeightManagerMultiStore final : public WeightManagerDataStore,
                                      public std::enable_shared_from_this<WeightManagerMultiStore> {
  public:
    static constexpr const char* kSyncQueueLabelSuffix = ".WeightManagerMultiStore.syncQueue";

    WeightManagerMultiStore(std::shared_ptr<WeightManagerHealthKitStore> hkStore,
                            std::shared_ptr<WeightManagerUserDefaultsStore> udStore);

    const std::shared_ptr<WeightManagerHealthKitStore>& hkStore() const { return hkStore_; }
    const std::shared_ptr<WeightManagerUserDefaultsStore>& udStore() const { return udStore_; }
    const std::shared_ptr<platform::DispatchQueue>& syncQueue() const { return syncQueue_; }
    // Whether a synchronisation is under way.
    bool isSynchronizing() const;

    std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const override;
    void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) override;

    HKAuthorizationStatus authorizationStatus() const override;
    // The health store's request; when it ends authorised, a synchronisation starts before
    // the caller's completion runs.
    void requestAuthorization(AuthorizationCompletion completion) override;
    // True when the health store has a weight above 0 or the defaults store holds any.
    void userHasLoggedWeights(BoolCompletion completion) override;
    void loadWeights(WeightUnit unit, DaysInPast daysInPast, platform::Date referenceDate,
                     WeightsCompletion completion) override;
    void addWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights, WeightUnit unit,
                    SuccessCompletion completion) override;
    // The health store's delete, else the defaults store's. Failure when neither removed
    // anything.
    void deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                      SuccessCompletion completion) override;
    void getPreferredWeightUnit(UnitCompletion completion) override;
    // Empties the defaults store; health data stays.
    void deleteAllDataIfApplicable() override;
    // Moves the defaults' weights into the health store, when health data is available and
    // sharing is authorised and no synchronisation is running; returns at once.
    void syncDataIfNeeded() override;

  private:
    // Preferred unit, the defaults' weights in it, their save to the health store, their
    // removal from the defaults; leaves the group once, however it ends.
    static void startSyncChain(const std::weak_ptr<WeightManagerMultiStore>& weak,
                               const std::shared_ptr<platform::DispatchGroup>& group);
    // Queues a delegate call on the main queue, made if the store is still there then.
    void notifyDelegateLater() const;
    void removeSyncedWeights(const std::vector<std::shared_ptr<LoggedWeight>>& synced);

    mutable std::recursive_mutex lock_;
    bool isSynchronizing_ = false;
    mutable std::mutex delegateMutex_;
    std::weak_ptr<WeightManagerDataStoreDelegate> delegate_;
    const std::shared_ptr<WeightManagerHealthKitStore> hkStore_;
    const std::shared_ptr<WeightManagerUserDefaultsStore> udStore_;
    const std::shared_ptr<platform::DispatchQueue> syncQueue_;
};

}  // namespace ostrel
