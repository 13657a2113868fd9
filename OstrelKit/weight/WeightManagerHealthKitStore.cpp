/*
 * Turns weight records into body-mass samples and back through asynchronous calls on one health
 * store object, keeping no records between calls. Callbacks capture what they need by value and
 * hold this store only weakly. A load that fails with a retryable error schedules itself again
 * with the same arguments, and a process-wide atomic counter limits how often. The mutex guards
 * the delegate pointer alone, since the other members are const after construction.
 */
#include "OstrelKit/weight/WeightManagerHealthKitStore.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/FatalError.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

namespace {

using platform::HKErrorPointer;
using platform::HKQuantitySample;

// HealthKit's code for an authorisation that is not determined yet, in any domain.
constexpr std::int64_t kAuthorizationNotDeterminedCode = 5;

std::atomic<int> retryCount{0};

// One atomic step: true with the count raised when another retry is allowed, else false
// with the count back at 0.
bool takeRetry() {
    int current = retryCount.load();
    for (;;) {
        // With a maximum of 2, successive calls take the count from 0 to 1 (true), 1 to 2 (true),
        // then 2 to 0 (false).
        const int next =
            current >= WeightManagerHealthKitStore::kMaximumLoadRetries ? 0 : current + 1;
        // A failed exchange writes the count it found into current, so the next pass works out
        // next from the fresh value. A weak exchange may also fail spuriously, which the loop
        // absorbs.
        if (retryCount.compare_exchange_weak(current, next)) return next != 0;
    }
}

platform::HKQuantityType bodyMassType() {
    auto type = platform::HKQuantityType::quantityType(platform::HKQuantityTypeIdentifierBodyMass);
    if (!type) platform::fatalError("The body-mass quantity type is unavailable");
    return *type;
}

void onMain(std::function<void()> work) { platform::DispatchQueue::main()->async(std::move(work)); }

WeightManagerHealthKitStore::RetryScheduler mainQueueScheduler() {
    return [](double delay, std::function<void()> retry) {
        platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + delay,
                                                    std::move(retry));
    };
}

platform::HKSource appSource() {
    const DataSource app = DataSource::currentApp();
    return {app.name, app.bundleIdentifier};
}

}  // namespace

platform::HKUnit healthKitUnit(WeightUnit unit) {
    switch (unit) {
        case WeightUnit::pounds:
            return platform::HKUnit::poundUnit();
        case WeightUnit::kilograms:
            return platform::HKUnit::gramUnit(platform::HKMetricPrefix::kilo);
        case WeightUnit::stone:
            return platform::HKUnit::stoneUnit();
    }
    // Reached only by a value outside the three cases; without it such a value would run off the
    // end of a function that must return, which is undefined behaviour.
    return platform::HKUnit::poundUnit();
}

// Finds the unit by running healthKitUnit over each candidate, so the pairs are written down once.
// A unit added there has to join this list too, or it reads back as pounds.
WeightUnit weightUnitFromHealthKitUnit(const platform::HKUnit& unit) {
    for (WeightUnit candidate : {WeightUnit::pounds, WeightUnit::kilograms, WeightUnit::stone}) {
        if (unit == healthKitUnit(candidate)) return candidate;
    }
    return WeightUnit::pounds;
}

WeightManagerHealthKitStore::WeightManagerHealthKitStore()
    : WeightManagerHealthKitStore(std::make_shared<platform::HKHealthStore>(appSource())) {}

// An empty std::function tests false, which is how the main-queue default is chosen. health has to
// be non-null, as the methods call through it untested.
WeightManagerHealthKitStore::WeightManagerHealthKitStore(
    std::shared_ptr<platform::HKHealthStore> health, RetryScheduler scheduler)
    : health_(std::move(health)),
      weightIdentifier_(bodyMassType()),
      scheduler_(scheduler ? std::move(scheduler) : mainQueueScheduler()) {}

int WeightManagerHealthKitStore::loadRetryCount() { return retryCount.load(); }

std::shared_ptr<WeightManagerDataStoreDelegate> WeightManagerHealthKitStore::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void WeightManagerHealthKitStore::setDelegate(
    const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

// The mutex is already released when the delegate is called, so the delegate may call setDelegate
// from inside its callback; with the non-recursive mutex still held, that would deadlock.
void WeightManagerHealthKitStore::notifyDelegate() const {
    if (auto current = delegate()) current->dataStoreDidUpdate();
}

HKAuthorizationStatus WeightManagerHealthKitStore::authorizationStatus() const {
    if (!platform::HKHealthStore::isHealthDataAvailable())
        return HKAuthorizationStatus::sharingDenied;
    // The cast carries the number over unchanged, so the two enums have to number their cases
    // alike.
    return static_cast<HKAuthorizationStatus>(health_->authorizationStatus(weightIdentifier_));
}

void WeightManagerHealthKitStore::requestAuthorization(AuthorizationCompletion completion) {
    // The status is read from the health store itself, so the answer needs no live store.
    health_->requestAuthorization(
        {weightIdentifier_}, {weightIdentifier_},
        [health = health_, type = weightIdentifier_, completion = std::move(completion)](
            bool, const HKErrorPointer&) {
            HKAuthorizationStatus status = HKAuthorizationStatus::sharingDenied;
            if (platform::HKHealthStore::isHealthDataAvailable()) {
                status = static_cast<HKAuthorizationStatus>(health->authorizationStatus(type));
            }
            onMain([completion, status] { completion(status); });
        });
}

void WeightManagerHealthKitStore::userHasLoggedWeights(BoolCompletion completion) {
    health_->execute(platform::HKStatisticsQuery(
        weightIdentifier_,
        platform::HKQuery::predicateForSamples(platform::Date::distantPast(),
                                               platform::Date::distantFuture()),
        platform::HKStatisticsOptions::discreteMax,
        [completion = std::move(completion)](std::optional<platform::HKStatistics> statistics,
                                             const HKErrorPointer&) {
            // No statistics, no maximum and a maximum of 0 all give false, each test shielding the
            // next from a missing value. Zero is the same in pounds as in kilograms, so the unit
            // chosen here doesn't affect the answer.
            const bool logged =
                statistics && statistics->maximumQuantity() &&
                statistics->maximumQuantity()->doubleValue(platform::HKUnit::poundUnit()) != 0;
            onMain([completion, logged] { completion(logged); });
        }));
}

void WeightManagerHealthKitStore::loadWeights(WeightUnit unit, DaysInPast daysInPast,
                                              platform::Date referenceDate,
                                              WeightsCompletion completion) {
    // A retry passes the same referenceDate again, so a later attempt asks for the same range
    // instead of one shifted by the delay.
    const auto [start, end] = daysInPast.dateRange(referenceDate);
    health_->execute(platform::HKSampleQuery(
        weightIdentifier_, platform::HKQuery::predicateForSamples(start, end),
        platform::HKObjectQueryNoLimit, {{platform::HKSortDescriptor::Key::startDate, false}},
        [weak = weak_from_this(), scheduler = scheduler_, unit, daysInPast, referenceDate,
         completion = std::move(completion)](
            const std::optional<std::vector<HKQuantitySample>>& samples,
            const HKErrorPointer& error) {
            // Code 5 is final in any domain, and so is any error of the health store's own domain.
            // Code 4 from another domain, say, is retried. A final error falls through to the code
            // below and, without samples, gives an empty list.
            const bool retried = error && error->code() != kAuthorizationNotDeterminedCode &&
                                 error->domain() != platform::kHKErrorDomain;
            if (retried) {
                // For a single load, three failures in a row run as count 1 and retry, count 2 and
                // retry, then count 0 and an empty list, after two delays of 0.5 s. takeRetry has
                // reset the count by then, so a later load starts with its full allowance.
                if (!takeRetry()) {
                    completion({});
                    return;
                }
                scheduler(kLoadRetryDelay, [weak, unit, daysInPast, referenceDate, completion] {
                    auto self = weak.lock();
                    if (!self) {
                        // The retries end here: the caller gets the empty answer of giving up.
                        retryCount.store(0);
                        completion({});
                        return;
                    }
                    self->loadWeights(unit, daysInPast, referenceDate, completion);
                });
                return;
            }
            // A final error resets the count just as a success does, so only retryable failures in
            // a row add up.
            retryCount.store(0);
            // Both settings are read when the samples arrive, so a change made during the query or
            // a retry delay counts.
            const std::vector<platform::Date> hidden = Setting::hiddenWeights().value();
            const platform::Date earliest = Setting::hideWeightsEarlierThanDate().value();
            const platform::HKUnit healthUnit = healthKitUnit(unit);
            std::vector<std::shared_ptr<LoggedWeight>> weights;
            for (const auto& sample : samples.value_or(std::vector<HKQuantitySample>{})) {
                const platform::Date date = sample.startDate();
                // The test is strict, so a sample exactly at earliest is dropped. A hidden date
                // drops a sample only when the two are equal, not merely on the same day.
                if (!(date > earliest) ||
                    std::find(hidden.begin(), hidden.end(), date) != hidden.end()) {
                    continue;
                }
                const auto& source = sample.sourceRevision().source;
                weights.push_back(std::make_shared<LoggedWeight>(
                    date, sample.quantity().doubleValue(healthUnit),
                    DataSource{source.name, source.bundleIdentifier}));
            }
            completion(std::move(weights));
        }));
}

void WeightManagerHealthKitStore::addWeights(
    const std::vector<std::shared_ptr<LoggedWeight>>& weights, WeightUnit unit,
    SuccessCompletion completion) {
    const platform::HKUnit healthUnit = healthKitUnit(unit);
    std::vector<HKQuantitySample> samples;
    samples.reserve(weights.size());
    for (const auto& weight : weights) {
        // Start and end are the same date, which makes the sample a single moment and lets
        // deleteWeight find it again by its start. The number is taken as already being in unit;
        // nothing is converted here.
        samples.emplace_back(weightIdentifier_, platform::HKQuantity(healthUnit, weight->weight()),
                             weight->date(), weight->date());
    }
    health_->save(std::move(samples), [weak = weak_from_this(), completion = std::move(completion)](
                                          bool saved, const HKErrorPointer&) {
        // Both calls sit in one main-queue block, so the caller has its answer before the delegate
        // reacts. The delegate is told after a failed save too.
        onMain([weak, completion, saved] {
            completion(saved ? Success::success : Success::failure);
            if (auto self = weak.lock()) self->notifyDelegate();
        });
    });
}

void WeightManagerHealthKitStore::deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                                               SuccessCompletion completion) {
    const platform::Date date = weight->date();
    // The next calendar midnight, not 24 hours on: a day of 25 hours keeps its last hour.
    auto predicate = platform::HKQuery::predicateForSamples(normalizedAtMidnight(date),
                                                            startOfCalendarDay(date, 1));
    health_->execute(platform::HKSampleQuery(
        weightIdentifier_, predicate, platform::HKObjectQueryNoLimit, {},
        [weak = weak_from_this(), date, completion = std::move(completion)](
            const std::optional<std::vector<HKQuantitySample>>& samples, const HKErrorPointer&) {
            const std::vector<HKQuantitySample> found =
                samples.value_or(std::vector<HKQuantitySample>{});
            // The day's range only narrows the query; this exact comparison picks the sample.
            // Number and source aren't compared, so of two samples with the same start the one the
            // query lists first is taken.
            auto match = std::find_if(
                found.begin(), found.end(),
                [&](const HKQuantitySample& sample) { return sample.startDate() == date; });
            auto self = weak.lock();
            if (match == found.end() || !self) {
                // The delegate isn't called on this path, as nothing was changed.
                onMain([completion] { completion(Success::failure); });
                return;
            }
            self->health_->deleteObject(
                *match, [weak, completion](bool deleted, const HKErrorPointer& error) {
                    // The error is only logged; the caller's answer comes from deleted alone.
                    if (error) LoggingManager::shared()->log(error->localizedDescription());
                    onMain([weak, completion, deleted] {
                        completion(deleted ? Success::success : Success::failure);
                        if (auto self = weak.lock()) self->notifyDelegate();
                    });
                });
        }));
}

void WeightManagerHealthKitStore::getPreferredWeightUnit(UnitCompletion completion) {
    health_->preferredUnits({weightIdentifier_}, [completion = std::move(completion)](
                                                     std::map<std::string, platform::HKUnit> units,
                                                     const HKErrorPointer&) {
        auto found = units.find(platform::HKQuantityTypeIdentifierBodyMass);
        const WeightUnit unit = found == units.end() ? WeightUnit(WeightUnit::pounds)
                                                     : weightUnitFromHealthKitUnit(found->second);
        onMain([completion, unit] { completion(unit); });
    });
}

}  // namespace ostrel
