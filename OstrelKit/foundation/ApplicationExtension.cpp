/*
 * Date shifts, calendar conversions and comparisons on a wrapped date, each giving a new value and
 * leaving base alone. The current calendar is fetched afresh on each call, so results follow the
 * calendar in force at that moment; obtainDates builds its own Gregorian one instead. Where a
 * calendar step yields nothing, a method falls back to the present moment, passes on the empty
 * optional or skips that entry.
 */
#include "OstrelKit/foundation/ApplicationExtension.h"

#include <cstdlib>
#include <tuple>

#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/TimeZone.h"

namespace ostrel {

namespace {

using platform::Calendar;
using platform::Date;
using Component = Calendar::Component;

}  // namespace

Date ApplicationExtension<Date>::with(int h, int m) {
    platform::DateComponents components;
    components.hour = h;
    components.minute = m;
    components.second = 0;
    return Calendar::current().date(components).value_or(Date::now());
}

Date ApplicationExtension<Date>::plus(double durationH) const {
    // Elapsed time, not calendar time: 1.5 hours is 5400 seconds, even across a clock change,
    // where the wall clock moves by another amount.
    return base.addingTimeInterval(durationH * 3600.0);
}

Date ApplicationExtension<Date>::minus(double durationH) const {
    return base.addingTimeInterval(-durationH * 3600.0);
}

Date ApplicationExtension<Date>::startOfDay() const { return Calendar::current().startOfDay(base); }

std::optional<Date> ApplicationExtension<Date>::convertToToday() const {
    const Calendar calendar = Calendar::current();
    const auto time =
        calendar.dateComponents({Component::hour, Component::minute, Component::second}, base);
    return calendar.dateBySettingHour(
        time.hour.value_or(0), time.minute.value_or(0), time.second.value_or(0), Date::now(),
        Calendar::MatchingPolicy::nextTime, Calendar::RepeatedTimePolicy::first,
        Calendar::SearchDirection::forward);
}

Date ApplicationExtension<Date>::localDate() const {
    const int offset = platform::TimeZone::current().secondsFromGMT(base);
    // The instant itself moves: two hours east of GMT, the result lies 7200 seconds after base.
    return Calendar::current().dateByAdding(Component::second, offset, base).value_or(Date::now());
}

std::string ApplicationExtension<Date>::localizedTimeString() const {
    return platform::DateFormatter::localizedString(base, platform::DateFormatter::Style::none,
                                                    platform::DateFormatter::Style::short_);
}

bool ApplicationExtension<Date>::timeIsEarlerThanTimeFrom(Date date) const {
    const Calendar calendar = Calendar::current();
    const auto mine =
        calendar.dateComponents({Component::hour, Component::minute, Component::second}, base);
    const auto theirs =
        calendar.dateComponents({Component::hour, Component::minute, Component::second}, date);
    // The comparison below dereferences all six optionals, so a missing one must leave here.
    if (!mine.hour || !mine.minute || !mine.second || !theirs.hour || !theirs.minute ||
        !theirs.second) {
        return false;
    }
    // Hour decides first, then minute, then second: 09:59:59 precedes 10:00:00. Equal times give
    // false.
    return std::tie(*mine.hour, *mine.minute, *mine.second) <
           std::tie(*theirs.hour, *theirs.minute, *theirs.second);
}

std::vector<Date> ApplicationExtension<Date>::obtainDates(Date lower, Date upper) {
    const Calendar calendar(Calendar::Identifier::gregorian);
    const int n = std::abs(calendar.dateComponents({Component::day}, lower, upper).day.value_or(0));
    std::vector<Date> dates;
    dates.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Counted from lower each time, so a day that cannot be formed leaves later ones
        // unshifted.
        if (auto day = calendar.dateByAdding(Component::day, i, lower)) dates.push_back(*day);
    }
    return dates;
}

}  // namespace ostrel
