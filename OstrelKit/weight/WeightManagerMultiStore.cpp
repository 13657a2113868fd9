/*
 * Puts the health store and the defaults store behind one interface by chaining their asynchronous
 * calls: the health store is asked first, and for most operations its callback decides what the
 * defaults store has to do. The synchronisation is a longer chain of the same kind, whose steps
 * share a dispatch group; a block on the sync queue waits for that group and then clears the
 * running flag. One mutex guards that flag and another the delegate, so neither waits on the
 * other.
 */
#include "OstrelKit/weight/WeightManagerMultiStore.h"

#include <utility>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/dispatch/DispatchGroup.h"

namespace ostrel {

namespace {

using Weights = std::vector<std::shared_ptr<LoggedWeight>>;

void onMain(std::function<void()> work) { platform::DispatchQueue::main()->async(std::move(work)); }

std::string syncQueueLabel() {
    return std::string(kBundleIdentifierCapitalized) +
           WeightManagerMultiStore::kSyncQueueLabelSuffix;
}

}  // namespace

WeightManagerMultiStore::WeightManagerMultiStore(
    std::shared_ptr<WeightManagerHealthKitStore> hkStore,
    std::shared_ptr<WeightManagerUserDefaultsStore> udStore)
    : hkStore_(std::move(hkStore)),
      udStore_(std::move(udStore)),
      syncQueue_(std::make_shared<platform::DispatchQueue>(syncQueueLabel())) {}

bool WeightManagerMultiStore::isSynchronizing() const {
    std::lock_guard lock(lock_);
    return isSynchronizing_;
}

std::shared_ptr<WeightManagerDataStoreDelegate> WeightManagerMultiStore::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void WeightManagerMultiStore::setDelegate(
    const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
}

// The delegate is looked up when the block runs, so one set or dropped after queueing is
// respected.
void WeightManagerMultiStore::notifyDelegateLater() const {
    onMain([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        if (auto current = self->delegate()) current->dataStoreDidUpdate();
    });
}

HKAuthorizationStatus WeightManagerMultiStore::authorizationStatus() const {
    return hkStore_->authorizationStatus();
}

void WeightManagerMultiStore::requestAuthorization(AuthorizationCompletion completion) {
    hkStore_->requestAuthorization([weak = weak_from_this(), completion = std::move(completion)](
                                       HKAuthorizationStatus status) {
        // Queued first, so the synchronisation below has started when the caller hears.
        onMain([completion, status] { completion(status); });
        if (status != HKAuthorizationStatus::sharingAuthorized) return;
        if (auto self = weak.lock()) self->syncDataIfNeeded();
    });
}

void WeightManagerMultiStore::userHasLoggedWeights(BoolCompletion completion) {
    hkStore_->userHasLoggedWeights(
        [weak = weak_from_this(), completion = std::move(completion)](bool inHealth) {
            // The defaults are read only when the health store has nothing, so a weight in health
            // data gives true even if this store was released meanwhile.
            if (inHealth) return completion(true);
            auto self = weak.lock();
            completion(self && !self->udStore_->weights().empty());
        });
}

void WeightManagerMultiStore::loadWeights(WeightUnit unit, DaysInPast daysInPast,
                                          platform::Date referenceDate,
                                          WeightsCompletion completion) {
    hkStore_->loadWeights(
        unit, daysInPast, referenceDate,
        [weak = weak_from_this(), unit, daysInPast, referenceDate,
         completion = std::move(completion)](Weights fromHealth) {
            auto self = weak.lock();
            if (!self) {
                // The health store's load may answer off the main queue, so this early exit has to
                // move there itself.
                onMain([completion] { completion({}); });
                return;
            }
            self->udStore_->loadWeights(
                unit, daysInPast, referenceDate,
                [fromHealth = std::move(fromHealth), completion](Weights fromDefaults) {
                    // The lists are put end to end, not merged by date: health records of days 5
                    // and 3 with a defaults record of day 4 give 5, 3, 4.
                    Weights joined = fromHealth;
                    joined.insert(joined.end(), fromDefaults.begin(), fromDefaults.end());
                    completion(std::move(joined));
                });
        });
}

void WeightManagerMultiStore::addWeights(const Weights& weights, WeightUnit unit,
                                         SuccessCompletion completion) {
    hkStore_->addWeights(weights, unit,
                         [weak = weak_from_this(), weights, unit,
                          completion = std::move(completion)](Success saved) {
                             auto self = weak.lock();
                             if (saved == Success::success) {
                                 completion(Success::success);
                             } else if (!self) {
                                 completion(Success::failure);
                             } else {
                                 // The completion is handed on, so the defaults store's outcome
                                 // becomes the caller's answer. weights was captured by value
                                 // because the caller's list may be gone by now.
                                 self->udStore_->addWeights(weights, unit, completion);
                             }
                             if (self) self->notifyDelegateLater();
                         });
}

void WeightManagerMultiStore::deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                                           SuccessCompletion completion) {
    hkStore_->deleteWeight(weight, [weak = weak_from_this(), weight,
                                    completion = std::move(completion)](Success deleted) {
        auto self = weak.lock();
        // Failure also covers a record the health store doesn't hold, which is how records kept
        // only in the defaults reach the removal below.
        if (deleted == Success::success) {
            completion(Success::success);
        } else if (!self) {
            completion(Success::failure);
        } else {
            // The defaults store's delete answers success whether or not it held the record,
            // and its list in memory may be older than the stored one another process
            // changed: whether a record went is told by the removal itself.
            completion(self->udStore_->removeWeight(weight));
        }
        if (self) self->notifyDelegateLater();
    });
}

void WeightManagerMultiStore::getPreferredWeightUnit(UnitCompletion completion) {
    hkStore_->getPreferredWeightUnit(std::move(completion));
}

void WeightManagerMultiStore::deleteAllDataIfApplicable() {
    udStore_->deleteAllDataIfApplicable();
    notifyDelegateLater();
}

void WeightManagerMultiStore::syncDataIfNeeded() {
    if (isSynchronizing()) return;
    if (!platform::HKHealthStore::isHealthDataAvailable()) return;
    if (hkStore_->health()->authorizationStatus(hkStore_->weightIdentifier()) !=
        platform::HKAuthorizationStatus::sharingAuthorized) {
        return;
    }
    {
        // Tested again and set in one step: of callers that all passed the checks above,
        // one starts the synchronisation.
        std::lock_guard lock(lock_);
        if (isSynchronizing_) return;
        // Set before the block is queued, so a second call returns early even if the first block
        // hasn't begun; that block clears it.
        isSynchronizing_ = true;
    }
    auto group = std::make_shared<platform::DispatchGroup>();
    syncQueue_->async([weak = weak_from_this(), group] {
        // Has to come before the chain starts: waiting on a group nobody has entered returns at
        // once, and the flag would be cleared with the steps still running.
        group->enter();
        startSyncChain(weak, group);
        // Blocks this queue, never the main thread: the chain runs on the main queue.
        group->wait();
        // Taken only after the wait, so a waiting block doesn't keep the store alive.
        auto self = weak.lock();
        if (!self) return;
        {
            // Cleared before the delegate call is queued, so a delegate that asks for another
            // synchronisation isn't turned away because of this run.
            std::lock_guard lock(self->lock_);
            self->isSynchronizing_ = false;
        }
        self->notifyDelegateLater();
    });
}

// Static and given a weak pointer, so each step has to check that the store is still there. Every
// exit has to call leave exactly once: without it the wait in syncDataIfNeeded would never end,
// and a second call would unbalance the group.
void WeightManagerMultiStore::startSyncChain(
    const std::weak_ptr<WeightManagerMultiStore>& weak,
    const std::shared_ptr<platform::DispatchGroup>& group) {
    std::shared_ptr<WeightManagerHealthKitStore> hkStore;
    if (auto self = weak.lock()) hkStore = self->hkStore_;
    // Only the inner store is held while asking, so the multi store may go meanwhile.
    if (!hkStore) return group->leave();
    hkStore->getPreferredWeightUnit([weak, group](WeightUnit unit) {
        auto self = weak.lock();
        if (!self) return group->leave();
        // Loading and saving use the same unit, so the numbers keep their meaning: 70 loaded in
        // kilograms is saved as 70 kg, while a mismatched unit could store it as 70 lb.
        self->udStore_->loadWeights(
            unit, DaysInPast::max(), now(), [weak, group, unit](const Weights& stored) {
                if (stored.empty()) return group->leave();
                auto self = weak.lock();
                if (!self) return group->leave();
                self->hkStore_->addWeights(stored, unit, [weak, group, stored](Success saved) {
                    // After a failed save the defaults are left as they were, so a later
                    // synchronisation can try the same weights again.
                    if (saved == Success::success) {
                        // The list that was saved is the one removed, and this happens before
                        // leave, so the flag still reads as running until the removal call
                        // returns.
                        if (auto self = weak.lock()) self->removeSyncedWeights(stored);
                    }
                    group->leave();
                });
            });
    });
}

void WeightManagerMultiStore::removeSyncedWeights(const Weights& synced) {
    // Every equal entry (date and source, whatever the number) in one write: a write per
    // record would rewrite the whole list each time, for minutes over years of weights.
    udStore_->removeWeights(synced);
}

}  // namespace ostrel
