/*
 * Measures how many calendar days a window covers, for the averaging template and for
 * WeightManager, with a single rounding rule for both.
 */
#include "OstrelKit/weight/WeightMovingAverage.h"

#include <cmath>

#include "OstrelKit/weight/WeightManager.h"
#include "platform/core/FatalError.h"

namespace ostrel {

namespace {

constexpr const char* kSpanOutOfRangeMessage = "Moving average window span out of range";
constexpr double kSecondsPerDay = 86400;

}  // namespace

std::int64_t movingAverageSpan(platform::Date oldestMidnight, platform::Date followingMidnight) {
    const double days =
        std::round(std::abs(followingMidnight.timeIntervalSince(oldestMidnight)) / kSecondsPerDay);
    // 2^63 is the first double beyond the range.
    if (!std::isfinite(days) || days >= 9223372036854775808.0)
        platform::fatalError(kSpanOutOfRangeMessage);
    // The check comes first because casting an out-of-range double is undefined.
    return static_cast<std::int64_t>(days);
}

std::int64_t WeightManager::movingAverageWindowSpan(const std::vector<platform::Date>& window) {
    if (window.empty()) return 0;
    const DayCalendar calendar;
    // The dates must come oldest first; a single date gives 1.
    return movingAverageSpan(calendar.midnight(window.front()),
                             calendar.followingMidnight(window.back()));
}

}  // namespace ostrel
