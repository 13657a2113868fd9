#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OstrelKit/foundation/DaysInPast.h"
#include "OstrelKit/settings/WeightUnit.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/core/Date.h"

namespace ostrel {

// Whether the user let the app share data of a health type, with the health store's codes.
enum class HKAuthorizationStatus { notDetermined = 0, sharingDenied = 1, sharingAuthorized = 2 };

// Told when a store's data changed; always on the main queue.
class WeightManagerDataStoreDelegate {
  public:
    virtual ~WeightManagerDataStoreDelegate() = default;
    virtual void dataStoreDidUpdate() = 0;
};

// Where weights are kept. Each completion is called at most once per request, either before
// the call returns or later on a queue the store names; callers assume neither.
class WeightManagerDataStore {
  public:
    using WeightsCompletion = std::function<void(std::vector<std::shared_ptr<LoggedWeight>>)>;
    using SuccessCompletion = std::function<void(Success)>;
    using AuthorizationCompletion = std::function<void(HKAuthorizationStatus)>;
    using BoolCompletion = std::function<void(bool)>;
    using UnitCompletion = std::function<void(WeightUnit)>;

    virtual ~WeightManagerDataStore() = default;

    // Held weakly: the store never keeps its delegate alive.
    virtual std::shared_ptr<WeightManagerDataStoreDelegate> delegate() const = 0;
    virtual void setDelegate(const std::shared_ptr<WeightManagerDataStoreDelegate>& delegate) = 0;

    virtual HKAuthorizationStatus authorizationStatus() const = 0;
    virtual void requestAuthorization(AuthorizationCompletion completion) = 0;
    virtual void userHasLoggedWeights(BoolCompletion completion) = 0;
    // The weights whose dates the range includes for the reference date, with numbers in
    // the unit asked for; fresh records, never the stored ones.
    virtual void loadWeights(WeightUnit unit, DaysInPast daysInPast, platform::Date referenceDate,
                             WeightsCompletion completion) = 0;
    // Reads the records' numbers in `unit`. failure when the change was not carried out.
    virtual void addWeights(const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                            WeightUnit unit, SuccessCompletion completion) = 0;
    // Removes the stored record the given one stands for.
    virtual void deleteWeight(const std::shared_ptr<LoggedWeight>& weight,
                              SuccessCompletion completion) = 0;
    virtual void getPreferredWeightUnit(UnitCompletion completion) = 0;
    virtual void deleteAllDataIfApplicable() = 0;
    virtual void syncDataIfNeeded() = 0;
};

}  // namespace ostrel
