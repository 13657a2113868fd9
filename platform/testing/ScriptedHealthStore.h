#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/health/HKHealthStore.h"

namespace platform::testing {

// A health store over a real database whose answers a test can script: fail the next calls
// of an operation with a given error, hold answers back until the test lets them go (to
// release an owner mid-chain), add samples of other sources, set authorisation directly, and
// wait for calls to arrive. Everything not scripted is the real store's answer.
class ScriptedHealthStore : public HKHealthStore {
  public:
    enum class Operation {
        authorization,
        sampleQuery,
        statisticsQuery,
        save,
        deleteObject,
        preferredUnits
    };

    // Over the database of the current data folder, saving as `appSource`.
    explicit ScriptedHealthStore(HKSource appSource);

    // The next `times` calls of the operation answer this error (no results, no change).
    void failNext(Operation operation, const HKErrorPointer& error, int times = 1);
    // While held, answers wait until releaseHeld() sends them on, in order.
    void hold(bool held);
    void releaseHeld();
    // Blocks until at least `count` answers are held.
    void waitForHeld(std::size_t count);
    // How many answers are held now.
    std::size_t heldCount() const;
    // Calls of the operation so far; waitForCalls blocks until there are at least `count`.
    std::size_t calls(Operation operation) const;
    void waitForCalls(Operation operation, std::size_t count) const;

    // Writes a body-mass sample of any source straight into the database.
    HKQuantitySample addSample(const HKSource& source, double kilograms, Date start, Date end);
    void setAuthorizationStatus(const HKQuantityType& type, HKAuthorizationStatus status);

    void requestAuthorization(std::vector<HKQuantityType> toShare,
                              std::vector<HKQuantityType> toRead, Completion completion) override;
    void execute(HKSampleQuery query) override;
    void execute(HKStatisticsQuery query) override;
    void save(std::vector<HKQuantitySample> samples, Completion completion) override;
    void deleteObject(HKQuantitySample sample, Completion completion) override;
    void preferredUnits(std::vector<HKQuantityType> types,
                        PreferredUnitsCompletion completion) override;

  private:
    struct Script {
        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        std::map<Operation, std::deque<HKErrorPointer>> failures;
        std::map<Operation, std::size_t> calls;
        bool held = false;
        std::vector<std::function<void()>> heldAnswers;
    };

    // Counts the call and takes its scripted failure, if any.
    HKErrorPointer begin(Operation operation);
    // The answer, delivered now or held.
    std::function<void(std::function<void()>)> deliverer();

    std::shared_ptr<Script> script_ = std::make_shared<Script>();
};

}  // namespace platform::testing
