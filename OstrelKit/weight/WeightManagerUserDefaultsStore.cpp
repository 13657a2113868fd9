/*
 * Keeps a list of weights in memory beside the stored value it matches, and writes every edit
 * through to the shared defaults. Adding and removing are edits handed to one retry loop, which
 * works on its own copy and replaces the list in memory only after the write succeeded; the
 * delegate is told after that. Reading methods copy from memory under the mutex and do not look at
 * the defaults again, so what another process wrote shows up here only after this store's next
 * successful edit. Values are converted on the way in and out.
 */
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"

#include <algorithm>
#include <utility>

#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"

namespace ostrel {

namespace {

// Each failed compare-and-set means another writer succeeded, so this only bounds a
// pathological storm of writers.
constexpr int kMaximumWriteAttempts = 1000;

// One holder serves all stores of the process, so each store that is not stubbed replaces the
// reading of the one before.
LastStoredRecordReading& lastWeightsReading() {
    // Never destroyed: work on queues may still load while the process exits.
    static auto& holder = *new LastStoredRecordReading;
    return holder;
}

// Builds new records instead of changing the given ones, because the records in the list are
// shared with callers of weights().
std::vector<std::shared_ptr<LoggedWeight>> converted(
    const std::vector<std::shared_ptr<LoggedWeight>>& weights,
    const std::function<double(double)>& conversion) {
    std::vector<std::shared_ptr<LoggedWeight>> result;
    result.reserve(weights.size());
    for (const auto& weight : weights) {
        result.push_back(std::make_shared<LoggedWeight>(
            weight->date(), conversion(weight->weight()), weight->source()));
    }
    return result;
}

}  // namespace

WeightManagerUserDefaultsStore::WeightManagerUserDefaultsStore(bool stubbed)
    : stubbed_(stubbed),
      backgroundThread_(std::make_shared<platform::DispatchQueue>(
          kBackgroundQueueLabel, platform::DispatchQoS::userInitiated)),
      state_(std::make_shared<State>()) {
    // A stubbed store leaves the last reading as it was.
    if (stubbed_) return;
    using Kind = StoredRecordReading::Kind;
    auto defaults = sharedUserDefaults();
    const auto stored = defaults->object(kWeightsKey);
    StoredRecordReading reading;
    // Asked before the value is judged, so that an unreadable suite is reported as such and not as
    // nothingStored. storedValue then stays empty, and the first edit decodes whatever is stored
    // at that time.
    if (auto problem = defaults->readProblem()) {
        reading = {Kind::storeUnreadable, *problem};
    } else if (auto weights = readableWeights(stored)) {
        reading = {stored ? Kind::read : Kind::nothingStored, {}};
        state_->weights = std::move(*weights);
        state_->storedValue = stored;
    } else {
        // Copied now, while the bytes are certainly still there; the list starts empty.
        reading = {Kind::partlyUnreadable, kWeightsKey};
        // stored holds a value here, since readableWeights answers an empty list for an absent
        // one.
        if (backUpUnreadableWeights(*defaults, *stored)) {
            // The bool above does not tell which key holds the copy, so it is asked for here.
            // Without a copy the detail stays kWeightsKey.
            reading.detail = backUpUnreadableValue(*defaults, kUnreadableWeightsBackupKey,
                                                   kMaximumBackups, *stored)
                                 .key.value_or(kWeightsKey);
        }
    }
    lastWeightsReading().set(std::move(reading));
}

std::optional<StoredRecordReading> WeightManagerUserDefaultsStore::lastStoredWeightsReading() {
    return lastWeightsReading().get();
}

std::vector<std::shared_ptr<LoggedWeight>> WeightManagerUserDefaultsStore::weights() const {
    std::lock_guard lock(state_->mutex);
    return state_->weights;
}

std::shared_ptr<WeightManagerDataStoreDelegate> WeightManagerUserDefaultsStore::delegate() const {
    std::lock_guard lock(state_->mutex);
    // The state holds the delegate weakly, so this is null once its owner has let go of it.
    return state_->delegate.lock();
}

void WeightManagerUserDefaultsStore::setDelegate(
    const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) {
    std::lock_guard lock(state_->mutex);
    state_->delegate = delegate;
}

HKAuthorizationStatus WeightManagerUserDefaultsStore::authorizationStatus() const {
    return sharedUserDefaults()->boolValue(kOptInKey) ? HKAuthorizationStatus::sharingAuthorized
                                                      : HKAuthorizationStatus::notDetermined;
}

void WeightManagerUserDefaultsStore::requestAuthorization(AuthorizationCompletion completion) {
    sharedUserDefaults()->set(platform::PropertyListValue(true), kOptInKey);
    completion(HKAuthorizationStatus::sharingAuthorized);
}

void WeightManagerUserDefaultsStore::userHasLoggedWeights(BoolCompletion completion) {
    bool any = false;
    {
        std::lock_guard lock(state_->mutex);
        any = !state_->weights.empty();
    }
    // Called after the lock is released: the mutex is not recursive, so a completion that calls
    // back into the store would otherwise deadlock.
    completion(any);
}

void WeightManagerUserDefaultsStore::loadWeights(WeightUnit unit, DaysInPast daysInPast,
                                                 platform::Date referenceDate,
                                                 WeightsCompletion completion) {
    // Captures the state and not the store, so a queued load can still finish after the store is
    // destroyed. The list is the one in memory when the queue gets here, not when loadWeights was
    // called.
    backgroundThread_->async([state = state_, unit, daysInPast, referenceDate,
                              completion = std::move(completion)] {
        Weights snapshot;
        {
            std::lock_guard lock(state->mutex);
            snapshot = state->weights;
        }
        // Filters the copied list only; the records left out stay in the store.
        std::erase_if(snapshot, [&](const auto& weight) {
            return !daysInPast.includes(weight->date(), referenceDate);
        });
        auto result =
            converted(snapshot, [unit](double kg) { return convertWeightFromKilograms(unit, kg); });
        platform::DispatchQueue::main()->async(
            [result = std::move(result), completion] { completion(result); });
    });
}

void WeightManagerUserDefaultsStore::addWeights(
    const std::vector<std::shared_ptr<LoggedWeight>>& weights, WeightUnit unit,
    SuccessCompletion completion) {
    const auto added =
        converted(weights, [unit](double value) { return convertWeightToKilograms(unit, value); });
    // The edit may run once per attempt, each time on a fresh list, so a retry does not append the
    // records twice. The conversion is done beforehand, once.
    const Success result =
        change([&](Weights& list) { list.insert(list.end(), added.begin(), added.end()); });
    // The completion returns before the delegate's notice is queued.
    completion(result);
    if (result == Success::success) notifyDelegate();
}

void WeightManagerUserDefaultsStore::deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                                                  SuccessCompletion completion) {
    const Success result = change([&](Weights& list) {
        // Compares the records and not the pointers, because a list decoded again holds new
        // objects.
        std::erase_if(list, [&](const auto& stored) { return *stored == *weight; });
    });
    completion(result);
    if (result == Success::success) notifyDelegate();
}

void WeightManagerUserDefaultsStore::getPreferredWeightUnit(UnitCompletion completion) {
    completion(WeightUnit::pounds);
}

void WeightManagerUserDefaultsStore::deleteAllDataIfApplicable() {
    // Clearing takes the same path as other edits, so unreadable bytes are backed up before the
    // empty list replaces them.
    if (change([](Weights& list) { list.clear(); }) == Success::success) notifyDelegate();
}

Success WeightManagerUserDefaultsStore::removeWeight(const std::shared_ptr<LoggedWeight>& weight) {
    std::size_t removed = 0;
    const Success result = change([&](Weights& list) {
        // Counted afresh on each attempt: the list may be read again.
        removed = std::erase_if(list, [&](const auto& stored) { return *stored == *weight; });
    });
    if (result == Success::success) notifyDelegate();
    // When nothing matched, the list is still written and the delegate told, yet the answer is
    // failure.
    return removed > 0 ? result : Success::failure;
}

void WeightManagerUserDefaultsStore::removeWeights(const Weights& weights) {
    const Success result = change([&](Weights& list) {
        std::erase_if(list, [&](const auto& stored) {
            return std::any_of(weights.begin(), weights.end(),
                               [&](const auto& weight) { return *stored == *weight; });
        });
    });
    if (result == Success::success) notifyDelegate();
}

void WeightManagerUserDefaultsStore::notifyDelegate() {
    platform::DispatchQueue::main()->async([state = state_] {
        std::shared_ptr<WeightManagerDataStoreDelegate> delegate;
        {
            std::lock_guard lock(state->mutex);
            // Looked up when the block runs, so a delegate set in the meantime gets the notice.
            // The call itself is made outside the lock, which lets the delegate read the store.
            delegate = state->delegate.lock();
        }
        if (delegate) delegate->dataStoreDidUpdate();
    });
}

Success WeightManagerUserDefaultsStore::change(const std::function<void(Weights&)>& edit) {
    if (stubbed_) {
        std::lock_guard lock(state_->mutex);
        // Runs under the lock here, so an edit must not call a method that takes it.
        edit(state_->weights);
        return Success::success;
    }
    auto defaults = sharedUserDefaults();
    const platform::JSONEncoder encoder;
    for (int attempt = 0; attempt < kMaximumWriteAttempts; ++attempt) {
        // Each attempt must read anew, as this value is what the write below expects to find. If
        // this process read [a] and another then stored [a, b], the write is refused; the next
        // attempt starts from [a, b] and appending c stores [a, b, c].
        const auto stored = defaults->object(kWeightsKey);
        std::optional<Weights> list;
        {
            std::lock_guard lock(state_->mutex);
            // An absent value does not match: if the key was removed elsewhere, the edit starts
            // from an empty list even though memory still holds weights.
            if (stored && state_->storedValue == stored) list = state_->weights;
        }
        if (!list) list = readableWeights(stored);
        if (!list) {
            if (!backUpUnreadableWeights(*defaults, *stored)) return Success::failure;
            list.emplace();
        }
        // Works on a copy of the list, so a failure further down leaves memory as it was. The
        // records are still shared, so an edit may add or remove them but must not alter them.
        edit(*list);
        platform::Data bytes;
        try {
            bytes = encoder.encode(*list);
        } catch (const std::exception& error) {
            LoggingManager::shared()->debugFatalError(
                std::string("Could not encode the weights; keeping the stored ones. ") +
                legibleDescription(error));
            return Success::failure;
        }
        platform::PropertyListValue written(std::move(bytes));
        if (defaults->setIfUnchanged(written, kWeightsKey, stored)) {
            std::lock_guard lock(state_->mutex);
            // The list and its stored value change under one lock, because the shortcut above
            // takes a matching value as proof that the list is current.
            state_->weights = std::move(*list);
            state_->storedValue = std::move(written);
            return Success::success;
        }
        // Still the value this attempt read: the write itself failed, not a race.
        if (defaults->object(kWeightsKey) == stored) return Success::failure;
    }
    return Success::failure;
}

std::optional<WeightManagerUserDefaultsStore::Weights>
WeightManagerUserDefaultsStore::readableWeights(
    const std::optional<platform::PropertyListValue>& stored) {
    // Callers rely on this: no result means that a value is there, so they dereference it for the
    // backup.
    if (!stored) return Weights{};
    const auto* bytes = stored->get<platform::Data>();
    if (!bytes) return std::nullopt;
    // Zero bytes are not valid JSON and would count as unreadable if they reached the decoder.
    if (bytes->empty()) return Weights{};
    try {
        return platform::JSONDecoder().decode<Weights>(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool WeightManagerUserDefaultsStore::backUpUnreadableWeights(
    platform::UserDefaults& defaults, const platform::PropertyListValue& stored) {
    const UnreadableValueBackup backup =
        backUpUnreadableValue(defaults, kUnreadableWeightsBackupKey, kMaximumBackups, stored);
    // copied only decides whether to log; the key decides the answer.
    if (backup.copied) {
        LoggingManager::shared()->debugFatalError(
            std::string("The stored weights under \"") + kWeightsKey +
            "\" could not be read; their bytes are kept under \"" + *backup.key +
            "\" and the list starts empty.");
    }
    if (backup.key) return true;
    // Neither a key nor full slots: no copy was made, and the caller must leave the stored value
    // alone.
    if (!backup.slotsFull) return false;
    LoggingManager::shared()->debugFatalError(
        std::string("The stored weights under \"") + kWeightsKey +
        "\" could not be read and every backup key is taken; keeping them.");
    return false;
}

}  // namespace ostrel
