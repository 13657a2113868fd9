#include "OstrelKit/weight/DayCalendar.h"

#include <limits>
#include <optional>

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/core/CivilDate.h"

namespace ostrel {

namespace {

using platform::Calendar;
using platform::Date;

std::optional<std::int64_t> civilDay(const Calendar& calendar, Date date) {
    const auto parts = calendar.dateComponents(
        {Calendar::Component::year, Calendar::Component::month, Calendar::Component::day}, date);
    if (!parts.year || !parts.month || !parts.day) return std::nullopt;
    return platform::daysFromCivil(*parts.year, static_cast<unsigned>(*parts.month),
                                   static_cast<unsigned>(*parts.day));
}

}  // namespace

Date DayCalendar::midnight(Date date) const {
    return calendar_
        .dateBySettingHour(0, 0, 0, date, Calendar::MatchingPolicy::nextTime,
                           Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward)
        .value_or(date);
}

// Counted on day numbers rather than from the reference day's start: where a day starts at
// 01:00 (a skipped midnight), the days around it still start at 00:00, and a repeated
// midnight starts its day at the first of the two.
Date DayCalendar::dayStart(std::int64_t n, Date referenceDate) const {
    const Date start = midnight(referenceDate);
    // Beyond an int no calendar forms a date anyway.
    if (n <= std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return start;
    const Date moved = startOfCalendarDay(calendar_, referenceDate, -n);
    return moved == referenceDate && n != 0 ? start : moved;
}

Date DayCalendar::followingMidnight(Date date) const {
    return startOfCalendarDay(calendar_, date, 1);
}

Date DayCalendar::addingDays(Date date, int n) const {
    if (auto moved = calendar_.dateByAdding(Calendar::Component::day, n, date)) return *moved;
    // The framework's own addition forms it or stops with its message.
    return ostrel::addingDays(date, n);
}

bool DayCalendar::isSameDay(Date lhs, Date rhs) const {
    return calendar_.isDate(lhs, rhs, Calendar::Component::day);
}

// Civil dates rather than the time between midnights: a day whose midnight is skipped
// starts at 01:00 and would count one day short.
std::int64_t DayCalendar::daysBefore(Date date, Date referenceDate) const {
    const auto from = civilDay(calendar_, date);
    const auto to = civilDay(calendar_, referenceDate);
    if (!from || !to) return 0;
    return *to - *from;
}

}  // namespace ostrel
