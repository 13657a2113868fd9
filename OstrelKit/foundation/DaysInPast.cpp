/*
 * Turns a span counted in past days into two dates and tests a date against them; includes builds
 * on dateRange, so both share the same bounds.
 */
#include "OstrelKit/foundation/DaysInPast.h"

#include "OstrelKit/foundation/DateHelpers.h"

namespace ostrel {

namespace {

// The day's own start, also where the reference day starts at 01:00 and the others at 00:00.
platform::Date dayStart(int daysBack, platform::Date referenceDate) {
    return startOfCalendarDay(referenceDate, -static_cast<std::int64_t>(daysBack));
}

}  // namespace

std::pair<platform::Date, platform::Date> DaysInPast::dateRange(
    platform::Date referenceDate) const {
    switch (kind_) {
        case Kind::specific:
            return {dayStart(first_, referenceDate), platform::Date::distantFuture()};
        case Kind::range:
            return {dayStart(first_, referenceDate), dayStart(second_, referenceDate)};
        case Kind::max:
            // Leaves the switch for the unbounded pair below.
            break;
    }
    return {platform::Date::distantPast(), platform::Date::distantFuture()};
}

// With range(7, 0) the midnight that starts the reference day is included, but nothing later that
// day.
bool DaysInPast::includes(platform::Date date, platform::Date referenceDate) const {
    const auto [start, end] = dateRange(referenceDate);
    return start <= date && date <= end;
}

}  // namespace ostrel
