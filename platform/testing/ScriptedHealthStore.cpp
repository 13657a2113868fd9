/*
 * Puts a scripted layer between callers and the real health store. Each overridden call passes
 * through begin(), which counts it and may take a queued error. With an error, the answer is sent
 * from the store's queue and the base class is not reached; otherwise the base class runs with a
 * wrapped handler. Both ways end in the function from deliverer(), which runs the answer or parks
 * it. Counts, errors and parked answers share one mutex and one condition variable.
 */
#include "platform/testing/ScriptedHealthStore.h"

#include <stdexcept>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/health/HealthDatabase.h"

namespace platform::testing {

ScriptedHealthStore::ScriptedHealthStore(HKSource appSource)
    : HKHealthStore(std::move(appSource)) {}

// Errors line up behind those already queued for the operation: one earlier error plus times = 2
// fails the next three calls. A null error also takes a turn, and that call goes through to the
// real store.
void ScriptedHealthStore::failNext(Operation operation, const HKErrorPointer& error, int times) {
    std::lock_guard lock(script_->mutex);
    for (int i = 0; i < times; ++i) script_->failures[operation].push_back(error);
}

void ScriptedHealthStore::hold(bool held) {
    std::lock_guard lock(script_->mutex);
    // Only decides what happens to answers arriving from now on. Answers already parked stay there
    // until releaseHeld(), even after hold(false), so later answers can overtake them.
    script_->held = held;
}

void ScriptedHealthStore::releaseHeld() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(script_->mutex);
        answers.swap(script_->heldAnswers);
    }
    // Sent straight to the queue without asking the held flag again, so parked answers get out
    // while later ones are still held back.
    for (auto& answer : answers) queue()->async(std::move(answer));
}

void ScriptedHealthStore::waitForHeld(std::size_t count) {
    std::unique_lock lock(script_->mutex);
    // There is no time limit: the wait lasts until enough answers are parked at the same moment.
    script_->changed.wait(lock, [&] { return script_->heldAnswers.size() >= count; });
}

std::size_t ScriptedHealthStore::heldCount() const {
    std::lock_guard lock(script_->mutex);
    return script_->heldAnswers.size();
}

std::size_t ScriptedHealthStore::calls(Operation operation) const {
    std::lock_guard lock(script_->mutex);
    auto found = script_->calls.find(operation);
    return found == script_->calls.end() ? 0 : found->second;
}

void ScriptedHealthStore::waitForCalls(Operation operation, std::size_t count) const {
    std::unique_lock lock(script_->mutex);
    // Returns once the calls have arrived, which may be before they are answered, because begin()
    // counts a call before any work is done.
    script_->changed.wait(lock, [&] { return script_->calls[operation] >= count; });
}

HKQuantitySample ScriptedHealthStore::addSample(const HKSource& source, double kilograms,
                                                Date start, Date end) {
    HKQuantitySample sample(makeHealthUUID(),
                            *HKQuantityType::quantityType(HKQuantityTypeIdentifierBodyMass),
                            HKQuantity(HKUnit::gramUnit(HKMetricPrefix::kilo), kilograms), start,
                            end, HKSourceRevision{source});
    std::string error;
    // A failed insert throws here, so a test stops at its setup and does not go on without the
    // sample.
    if (!database().insert({sample}, &error)) throw std::runtime_error(error);
    return sample;
}

void ScriptedHealthStore::setAuthorizationStatus(const HKQuantityType& type,
                                                 HKAuthorizationStatus status) {
    std::string error;
    if (!database().setAuthorizationStatus(type, status, &error)) throw std::runtime_error(error);
}

// Failed calls count as well. Errors are used up in the order they were queued, and null means the
// real store should handle the call.
HKErrorPointer ScriptedHealthStore::begin(Operation operation) {
    std::lock_guard lock(script_->mutex);
    ++script_->calls[operation];
    script_->changed.notify_all();
    auto& queued = script_->failures[operation];
    if (queued.empty()) return nullptr;
    HKErrorPointer error = queued.front();
    queued.pop_front();
    return error;
}

std::function<void(std::function<void()>)> ScriptedHealthStore::deliverer() {
    // Captures the script by shared pointer and not the store itself, so an answer that arrives
    // after the store is gone still finds its mutex and flag.
    return [script = script_](std::function<void()> answer) {
        {
            std::lock_guard lock(script->mutex);
            if (script->held) {
                script->heldAnswers.push_back(std::move(answer));
                script->changed.notify_all();
                return;
            }
        }
        // Runs after the lock is released, because an answer may call the store again and begin()
        // would lock the same mutex.
        answer();
    };
}

void ScriptedHealthStore::requestAuthorization(std::vector<HKQuantityType> toShare,
                                               std::vector<HKQuantityType> toRead,
                                               Completion completion) {
    auto deliver = deliverer();
    if (HKErrorPointer error = begin(Operation::authorization)) {
        // Answers through the queue, so a scripted failure does not call the completion from
        // inside the request.
        queue()->async(
            [deliver, completion, error] { deliver([=] { completion(false, error); }); });
        return;
    }
    HKHealthStore::requestAuthorization(
        std::move(toShare), std::move(toRead),
        [deliver, completion](bool success, const HKErrorPointer& error) {
            // Captures by value, since the error is a reference parameter and a parked answer runs
            // after this callback has returned.
            deliver([=] { completion(success, error); });
        });
}

void ScriptedHealthStore::execute(HKSampleQuery query) {
    auto deliver = deliverer();
    // Copies the caller's handler before the query is given the wrapper, which then calls this
    // copy.
    auto handler = query.resultsHandler();
    if (HKErrorPointer error = begin(Operation::sampleQuery)) {
        queue()->async(
            [deliver, handler, error] { deliver([=] { handler(std::nullopt, error); }); });
        return;
    }
    query.setResultsHandler(
        [deliver, handler](const std::optional<std::vector<HKQuantitySample>>& samples,
                           const HKErrorPointer& error) {
            deliver([=] { handler(samples, error); });
        });
    HKHealthStore::execute(std::move(query));
}

void ScriptedHealthStore::execute(HKStatisticsQuery query) {
    auto deliver = deliverer();
    auto handler = query.completionHandler();
    if (HKErrorPointer error = begin(Operation::statisticsQuery)) {
        queue()->async(
            [deliver, handler, error] { deliver([=] { handler(std::nullopt, error); }); });
        return;
    }
    query.setCompletionHandler([deliver, handler](const std::optional<HKStatistics>& statistics,
                                                  const HKErrorPointer& error) {
        deliver([=] { handler(statistics, error); });
    });
    HKHealthStore::execute(std::move(query));
}

void ScriptedHealthStore::save(std::vector<HKQuantitySample> samples, Completion completion) {
    auto deliver = deliverer();
    if (HKErrorPointer error = begin(Operation::save)) {
        queue()->async(
            [deliver, completion, error] { deliver([=] { completion(false, error); }); });
        return;
    }
    HKHealthStore::save(std::move(samples),
                        [deliver, completion](bool success, const HKErrorPointer& error) {
                            deliver([=] { completion(success, error); });
                        });
}

void ScriptedHealthStore::deleteObject(HKQuantitySample sample, Completion completion) {
    auto deliver = deliverer();
    if (HKErrorPointer error = begin(Operation::deleteObject)) {
        queue()->async(
            [deliver, completion, error] { deliver([=] { completion(false, error); }); });
        return;
    }
    HKHealthStore::deleteObject(std::move(sample),
                                [deliver, completion](bool success, const HKErrorPointer& error) {
                                    deliver([=] { completion(success, error); });
                                });
}

void ScriptedHealthStore::preferredUnits(std::vector<HKQuantityType> types,
                                         PreferredUnitsCompletion completion) {
    auto deliver = deliverer();
    if (HKErrorPointer error = begin(Operation::preferredUnits)) {
        // A scripted failure comes with an empty unit map.
        queue()->async([deliver, completion, error] { deliver([=] { completion({}, error); }); });
        return;
    }
    HKHealthStore::preferredUnits(std::move(types),
                                  [deliver, completion](const std::map<std::string, HKUnit>& units,
                                                        const HKErrorPointer& error) {
                                      deliver([=] { completion(units, error); });
                                  });
}

}  // namespace platform::testing
