#include "OstrelKit/foundation/DaysInPast.h"

#include "OstrelKit/foundation/DateHelpers.h"

namespace ostrel {

std::pair<platform::Date, platform::Date> DaysInPast::dateRange(
    platform::Date referenceDate) const {
    switch (kind_) {
        case Kind::specific:
            return {daysAgo(first_, referenceDate), platform::Date::distantFuture()};
        case Kind::range:
            return {daysAgo(first_, referenceDate), daysAgo(second_, referenceDate)};
        case Kind::max:
            break;
    }
    return {platform::Date::distantPast(), platform::Date::distantFuture()};
}

bool DaysInPast::includes(platform::Date date, platform::Date referenceDate) const {
    const auto [start, end] = dateRange(referenceDate);
    return start <= date && date <= end;
}

}  // namespace ostrel
