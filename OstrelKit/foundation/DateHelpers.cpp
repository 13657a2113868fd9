/*
 * Does calendar arithmetic in the current calendar, mostly as thin wrappers over a few private
 * helpers that add a component, find a day's midnight or compare two dates. Failure takes
 * different forms: the component additions end the process, the optional results come back empty,
 * and most others fall back to the input date or its midnight. Days are counted in three ways, by
 * rounded-up hours, by calendar day numbers and by full days elapsed, which can differ for the
 * same two dates.
 */
#include "OstrelKit/foundation/DateHelpers.h"

#include <cmath>
#include <limits>

#include "OstrelKit/foundation/DateFormatting.h"
#include "platform/core/CivilDate.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel {

namespace {

using platform::Calendar;
using Component = Calendar::Component;

constexpr const char* kCouldNotAdd = "Could not add ";
constexpr const char* kSomehow = ", somehow.";
constexpr const char* kDaysUnit = " day(s) to ";
constexpr const char* kSecondsUnit = " second(s) to ";
constexpr const char* kMinutesUnit = " minute(s) to ";
constexpr const char* kMonthsUnit = " month(s) to ";

// The unit text brings its own spaces and the word "to", so a failed sum of 3 days reads "Could
// not add 3 day(s) to " and then the date.
Date add(Date date, Component component, int value, const char* unit) {
    if (auto result = Calendar::current().dateByAdding(component, value, date)) return *result;
    platform::fatalError(kCouldNotAdd + std::to_string(value) + unit + date.description() +
                         kSomehow);
}

// The policies decide the odd days: nextTime takes the next existing moment when 00:00 is skipped,
// and first takes the earlier one when it occurs twice.
std::optional<Date> atMidnight(const Calendar& calendar, Date date) {
    return calendar.dateBySettingHour(0, 0, 0, date, Calendar::MatchingPolicy::nextTime,
                                      Calendar::RepeatedTimePolicy::first,
                                      Calendar::SearchDirection::forward);
}

// The day's number on the proleptic calendar moved by `days`, then that day's first moment:
// noon of the day, which every zone's clock shows, set back to its midnight.
std::optional<Date> dayStartMovedBy(const Calendar& calendar, Date date, std::int64_t days) {
    const auto c = calendar.dateComponents(
        {Component::era, Component::year, Component::month, Component::day}, date);
    // An absent era also differs from 1, so it is refused too. Years of the earlier era count
    // backwards and would give wrong day numbers.
    if (!c.year || !c.month || !c.day || c.era != 1) return std::nullopt;
    // Within the years the civil conversion holds (and far beyond any stored date).
    constexpr std::int64_t kFarthest = 3'000'000;
    // Tested before the sum below, so that an extreme count cannot overflow it.
    if (days > kFarthest || days < -kFarthest) return std::nullopt;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // Working on day numbers carries over month ends and leap days: 31 January 2024 moved by 30
    // gives 1 March 2024, past 29 February.
    platform::civilFromDays(platform::daysFromCivil(*c.year, static_cast<unsigned>(*c.month),
                                                    static_cast<unsigned>(*c.day)) +
                                days,
                            year, month, day);
    // The components built below carry no era, so a year before 1 could not be expressed by them.
    if (year < 1) return std::nullopt;
    platform::DateComponents noon;
    noon.year = static_cast<int>(year);
    noon.month = static_cast<int>(month);
    noon.day = static_cast<int>(day);
    noon.hour = 12;
    const auto inDay = calendar.date(noon);
    if (!inDay) return std::nullopt;
    // Should no midnight be found, noon is returned, which still lies in the right day.
    return atMidnight(calendar, *inDay).value_or(*inDay);
}

bool same(Date date, std::optional<Date> other, Component granularity) {
    return other && Calendar::current().isDate(date, *other, granularity);
}

}  // namespace

Date now() { return Date::now(); }

Date todayAtMidnight() { return normalizedAtMidnight(now()); }

Date normalizedAtMidnight(Date date) {
    return atMidnight(Calendar::current(), date).value_or(date);
}

Date startOfCalendarDay(const Calendar& calendar, Date date, std::int64_t days) {
    return dayStartMovedBy(calendar, date, days).value_or(date);
}

Date startOfCalendarDay(Date date, std::int64_t days) {
    return startOfCalendarDay(Calendar::current(), date, days);
}

// The second step goes through addingDays, so a day the calendar cannot form ends the process
// here, unlike in normalizedAtDayEnd.
Date normalizedAtFollowingMidnight(Date date) { return addingDays(normalizedAtMidnight(date), 1); }

Date normalizedAtDayEnd(Date date) {
    const Calendar calendar = Calendar::current();
    // Moves on at the date's own time and only then goes to midnight: 15 May 18:00 becomes 16 May
    // 18:00, then 16 May 00:00.
    auto next = calendar.dateByAdding(Component::day, 1, date);
    if (!next) return date;
    return atMidnight(calendar, *next).value_or(date);
}

Date addingDays(Date date, int days) { return add(date, Component::day, days, kDaysUnit); }
Date addingSeconds(Date date, int seconds) {
    return add(date, Component::second, seconds, kSecondsUnit);
}
Date addingMinutes(Date date, int minutes) {
    return add(date, Component::minute, minutes, kMinutesUnit);
}
Date addingMonths(Date date, int months) {
    return add(date, Component::month, months, kMonthsUnit);
}

// No calendar is asked, so the wall time can shift: 24 hours after noon on the day before clocks
// go forward an hour, the clock shows 13:00.
Date addingHours(Date date, int hours) {
    return date.addingTimeInterval(static_cast<double>(hours) * 3600.0);
}
Date addingHours(Date date, double hours) { return date.addingTimeInterval(hours * 3600.0); }

Date withTimeComponent(Date date, Date timeOf) {
    const Calendar calendar = Calendar::current();
    const auto time =
        calendar.dateComponents({Component::hour, Component::minute, Component::second}, timeOf);
    // The time is set from the day's midnight, so the forward search has the whole day ahead of it
    // whatever time the date had.
    const Date midnight = atMidnight(calendar, date).value_or(date);
    // The matching policy keeps the minutes when the hour is skipped: 02:30 in a gap from 02:00 to
    // 03:00 becomes 03:30. If no such time can be formed, the day's midnight is the result.
    return calendar
        .dateBySettingHour(time.hour.value_or(0), time.minute.value_or(0), time.second.value_or(0),
                           midnight, Calendar::MatchingPolicy::nextTimePreservingSmallerComponents,
                           Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward)
        .value_or(midnight);
}

// A negative n moves forward, so -1 gives the midnight after the reference day's.
Date daysAgo(int n, Date referenceDate) {
    const Date midnight = normalizedAtMidnight(referenceDate);
    if (n == std::numeric_limits<int>::min()) return midnight;  // -n has no value
    return Calendar::current().dateByAdding(Component::day, -n, midnight).value_or(midnight);
}

bool isSomeDaysAgo(Date date, int n, Date referenceDate) {
    return isOnSameDayAs(date, daysAgo(n, referenceDate));
}

int daysSince(Date date, Date referenceDate) {
    // The calendar counts complete hours before the rounding: 30 minutes give 0 hours and 0 days,
    // 1 hour gives 1 day, and 5 hours backwards give 0, since -5/24 rounds up to zero.
    const int hours =
        Calendar::current().dateComponents({Component::hour}, date, referenceDate).hour.value_or(0);
    return static_cast<int>(std::ceil(static_cast<double>(hours) / 24.0));
}

std::int64_t calendarDaysSince(Date date, Date referenceDate) {
    const Calendar calendar = Calendar::current();
    // Reduces a date to its day number in the current zone, which drops the time of day. From
    // 23:59 to 00:01 the next day is therefore 1, where daysSince gives 0.
    const auto day = [&](Date of) {
        const auto c =
            calendar.dateComponents({Component::year, Component::month, Component::day}, of);
        return platform::daysFromCivil(c.year.value_or(1),
                                       static_cast<unsigned>(c.month.value_or(1)),
                                       static_cast<unsigned>(c.day.value_or(1)));
    };
    return day(referenceDate) - day(date);
}

std::int64_t fullDaysFrom(Date date, Date from) {
    // The earlier date is passed first, so a later `date` counts as positive. Time of day matters
    // here: from 15 May 18:00 to 16 May 09:00 is 0 days.
    if (auto days = Calendar::current().dateComponents({Component::day}, from, date).day)
        return *days;
    return std::numeric_limits<std::int64_t>::max();
}

bool isOnSameDayAs(Date date, std::optional<Date> other) {
    return same(date, other, Component::day);
}
bool isOnSameWeekAs(Date date, std::optional<Date> other) {
    return same(date, other, Component::weekOfYear);
}
bool isOnSameMonthAs(Date date, std::optional<Date> other) {
    return same(date, other, Component::month);
}
bool isOnSameWeekday(Date date, std::optional<Date> other) {
    return same(date, other, Component::weekday);
}

std::optional<Date> startOfWeek(Date date) {
    const Calendar calendar = Calendar::current();
    // A week number needs its own year, not the calendar year. 30 December 2024 lies in week 1 of
    // 2025, and paired with 2024 it would lead to the start of that January.
    auto components =
        calendar.dateComponents({Component::yearForWeekOfYear, Component::weekOfYear}, date);
    return calendar.date(components);
}

std::optional<Date> startOfMonth(Date date) {
    const Calendar calendar = Calendar::current();
    // Day and time are left out of the components, so the calendar fills in their lowest values.
    return calendar.date(calendar.dateComponents({Component::year, Component::month}, date));
}

Date firstDayOfMonth(Date date) {
    // The 17th moves by 1 - 17 = -16 days. Moving by days keeps the time of day, which
    // startOfMonth drops.
    const int day = Calendar::current().component(Component::day, date);
    return addingDays(date, 1 - day);
}

Date offset(Date date, DayOfWeek to) {
    // The difference is negative when the wanted weekday comes earlier in the week, and the date
    // then moves back.
    return addingDays(date, to.rawValue() - DayOfWeek::forDate(date).rawValue());
}

std::string stringWithFormat(Date date, const std::string& format) {
    platform::DateFormatter formatter;
    formatter.setDateFormat(format);
    return formatter.string(date);
}

std::string timeString(Date date) { return DateFormatting::timeString(date, std::nullopt); }

std::string dateString(Date date) {
    return DateFormatting::dateString(date, platform::DateFormatter::Style::long_,
                                      DateFormatting::IncludeYear::default_, std::nullopt);
}

}  // namespace ostrel
