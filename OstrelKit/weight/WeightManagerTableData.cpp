// The weight history list: every weight, and the moving average beside each day's newest.

#include <algorithm>
#include <cmath>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/weight/DayCalendar.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightMovingAverage.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

namespace {

using platform::Date;
using Weights = std::vector<std::shared_ptr<LoggedWeight>>;
using Rows = std::vector<std::shared_ptr<LoggedWeightWithMovingAverage>>;
using Averages = std::vector<std::pair<Date, std::optional<double>>>;

// The day itself counts as one of the seven: a window that ends on the 10th starts on the 4th.
constexpr int kMovingAverageDays = 7;

Averages withMovingAverage(const DayCalendar& calendar, const Weights& dailyWeights, int days) {
    return movingAverage(
        dailyWeights, days, calendar, [](const auto& weight) { return weight->date(); },
        [](const auto& weight) { return std::optional<double>(weight->weight()); },
        [](const auto& weight, std::optional<double> average) {
            return std::pair<Date, std::optional<double>>(weight->date(), average);
        });
}

// One record per day that has weights, oldest day first, dated at the day's midnight.
Weights dailyMeans(const DayCalendar& calendar, const Weights& newestFirst, Date referenceDate) {
    Weights means;
    if (newestFirst.empty()) return means;
    // Weights of days after the reference day get no mean; the walk starts at that day.
    const std::int64_t last =
        std::max<std::int64_t>(calendar.daysBefore(newestFirst.back()->date(), referenceDate), 0);
    // One cursor serves all the days and is never reset, so no weight is visited twice.
    std::size_t next = 0;
    // last is the age in days of the oldest weight: at 3 days before the reference date, d runs
    // from 0 to 3. If every weight is later than the reference day, it is clamped to 0.
    for (std::int64_t d = 0; d <= last && next < newestFirst.size(); ++d) {
        const Date dayStart = calendar.dayStart(d, referenceDate);
        double sum = 0;
        int count = 0;
        while (next < newestFirst.size()) {
            const auto& weight = *newestFirst[next];
            // dayStart is the day's first moment, so anything before it is on an earlier day.
            if (weight.date() < dayStart) break;
            // Fails only on the first pass, for weights of days after the reference day, which are
            // stepped over uncounted.
            if (calendar.isSameDay(weight.date(), dayStart)) {
                sum += weight.weight();
                ++count;
            }
            ++next;
        }
        if (count > 0 && std::isfinite(sum / count))
            means.push_back(
                std::make_shared<LoggedWeight>(dayStart, sum / count, DataSource::currentApp()));
    }
    // The walk went back in time, while movingAverage needs the oldest day first.
    std::reverse(means.begin(), means.end());
    return means;
}

Rows tableRows(const DayCalendar& calendar, Weights weights, Date referenceDate) {
    // Both dailyMeans and the pairing below depend on newest first; the stable sort keeps weights
    // of the same moment in loaded order.
    std::stable_sort(weights.begin(), weights.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs->date() > rhs->date(); });
    Averages averages = withMovingAverage(calendar, dailyMeans(calendar, weights, referenceDate),
                                          kMovingAverageDays);
    Rows rows;
    rows.reserve(weights.size());
    // Averages are taken from the back, so they go back in time together with the rows. Each is
    // popped on its first match: weights of 72 at 20:00 and 70 at 08:00 have the mean 71, and only
    // the 20:00 row carries that day's average.
    for (const auto& weight : weights) {
        std::optional<double> average;
        if (!averages.empty() && averages.back().second &&
            calendar.isSameDay(averages.back().first, weight->date())) {
            average = averages.back().second;
            averages.pop_back();
        }
        rows.push_back(std::make_shared<LoggedWeightWithMovingAverage>(
            weight->date(), weight->weight(), weight->source(), average));
    }
    return rows;
}

}  // namespace

void WeightManager::generateTableData(WeightUnit unit, Date referenceDate,
                                      TableDataCompletion completion) {
    const DayCalendar calendar;
    // The callback holds no pointer to the manager, so the answer may come after it is gone.
    // referenceDate does not limit the load, only the averaging.
    dataStore_->loadWeights(
        unit, DaysInPast::max(), now(),
        [calendar, referenceDate, completion = std::move(completion)](Weights weights) {
            auto rows = tableRows(calendar, std::move(weights), referenceDate);
            platform::DispatchQueue::main()->async(
                [completion, rows = std::move(rows)] { completion(rows); });
        });
}

// The records must come oldest first. Those of one day are not merged as in dailyMeans: two
// records on a day give two pairs.
std::vector<std::pair<Date, std::optional<double>>> WeightManager::dailyWeightsWithMovingAverage(
    const std::vector<std::shared_ptr<LoggedWeight>>& weights, int days) {
    return withMovingAverage(DayCalendar(), weights, days);
}

}  // namespace ostrel
