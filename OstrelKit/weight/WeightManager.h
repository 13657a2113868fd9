#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OstrelKit/foundation/DateRange.h"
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

    // One calendar day of the weight chart. Built only by generateGraphData.
    struct WeightChartDataPoint {
        // Calendar days back from the reference day (0 is that day).
        std::int64_t daysAgo = 0;
        // Mean of the day's weights in the unit asked for; none without weights.
        std::optional<double> weight;
        // Seven-day moving average of the daily means; on the oldest point of a bounded
        // range possibly a value read off the line to the nearest older weight.
        std::optional<double> weightMovingAverage;
        // Hours of the day's eating window; 0.0 inside a recorded fast; none when unknown.
        std::optional<double> windowDuration;

        bool operator==(const WeightChartDataPoint&) const = default;
    };
    using GraphDataCompletion = std::function<void(std::vector<WeightChartDataPoint>)>;
    using TableDataCompletion =
        std::function<void(std::vector<std::shared_ptr<LoggedWeightWithMovingAverage>>)>;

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
    // When the add fails, the old record is added back, its number read in `unit` too, and
    // the completion gets failure after that.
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

    // ---- Chart and table (WeightManagerGraphData.cpp, WeightManagerTableData.cpp)

    // One point per calendar day of the range up to the reference day, oldest first, from
    // every stored weight and the shared window manager's windows. Call on the window
    // manager's thread: its windows are copied here, before the load. Days after the
    // reference day are left out; a custom range wholly after it gives no points. The
    // completion runs once, later, on the main queue.
    void generateGraphData(const DateRange& dateRange, WeightUnit units,
                           platform::Date referenceDate, GraphDataCompletion completion);
    // Every stored weight, newest first; the newest weight of each day up to the reference
    // day carries the seven-day moving average of the daily means. The completion runs
    // once, later, on the main queue.
    void generateTableData(WeightUnit unit, platform::Date referenceDate,
                           TableDataCompletion completion);

    // The points with weightMovingAverage set to the average over `days` calendar days of
    // each point's average, else its weight (none for points without weight). Points oldest
    // first; a point's day is daysAgo(point.daysAgo, referenceDate).
    static std::vector<WeightChartDataPoint> chartPointsWithMovingAverage(
        const std::vector<WeightChartDataPoint>& points, int days, platform::Date referenceDate);
    // (date, average over `days` calendar days) for each record, records oldest first.
    static std::vector<std::pair<platform::Date, std::optional<double>>>
    dailyWeightsWithMovingAverage(const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                                  int days);
    // Calendar days from the day of the first date to that of the last, both counted; 0 for
    // no dates. Dates oldest first.
    static std::int64_t movingAverageWindowSpan(const std::vector<platform::Date>& window);

  private:
    static void addWeights(const std::shared_ptr<WeightManagerDataStore>& store,
                           const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                           WeightUnit unit, SuccessCompletion completion);

    const std::shared_ptr<WeightManagerDataStore> dataStore_;
};

}  // namespace ostrel
