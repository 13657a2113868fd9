#pragma once

// The framework's calendar arithmetic on dates. Every function reads Calendar::current()
// (the user's zone and first weekday) at the call; nothing is cached between calls.

#include <cstdint>
#include <optional>
#include <string>

#include "OstrelKit/foundation/DayOfWeek.h"
#include "platform/core/Date.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

using platform::Date;

// The current date and time (the process clock).
Date now();
// normalizedAtMidnight of now().
Date todayAtMidnight();

// 00:00:00 of the date's day; the first existing moment after it on a day whose midnight is
// skipped; the date itself when the calendar forms none.
Date normalizedAtMidnight(Date date);
// The first moment of the calendar day `days` days after the date's day (before it when
// negative): 00:00, the first moment after a skipped midnight, the first of a repeated one.
// Counted on the calendar's day numbers, never from another day's start: where a day starts
// at 01:00, the next one still starts at 00:00. The date itself when the calendar forms none.
Date startOfCalendarDay(const platform::Calendar& calendar, Date date, std::int64_t days);
Date startOfCalendarDay(Date date, std::int64_t days);
// normalizedAtMidnight, then one calendar day on (01:00 after a day that starts at 01:00;
// startOfCalendarDay(date, 1) is the next day's own start).
Date normalizedAtFollowingMidnight(Date date);
// 00:00:00 of the following day (not 23:59:59 of this one); the date itself when none.
Date normalizedAtDayEnd(Date date);

// Calendar additions, keeping the wall time for days and months. A sum the calendar cannot
// form ends the process with "Could not add <n> <unit>(s) to <date>, somehow.".
Date addingDays(Date date, int days);
Date addingSeconds(Date date, int seconds);
Date addingMinutes(Date date, int minutes);
Date addingMonths(Date date, int months);
// Absolute time: hours × 3600 seconds, whatever the clock does.
Date addingHours(Date date, int hours);
Date addingHours(Date date, double hours);

// The date's day at the other date's hour, minute and second; a time inside a skipped hour
// moves past the gap, a repeated hour takes its first occurrence.
Date withTimeComponent(Date date, Date timeOf);

// Midnight of the reference day moved back n calendar days.
Date daysAgo(int n, Date referenceDate);
// Whether the date lies on the day daysAgo(n, referenceDate) gives.
bool isSomeDaysAgo(Date date, int n, Date referenceDate);
// Whole days from the date to the reference, from the hours between them rounded up
// (24 h give 1, 25 h give 2, a reference earlier than the date 0 or less).
int daysSince(Date date, Date referenceDate);
// Calendar days from the date's day to the reference's day, whatever the times of day:
// 0 on the same day, 1 for any time tomorrow, negative for an earlier day.
std::int64_t calendarDaysSince(Date date, Date referenceDate);
// Calendar days from `from` to the date; INT64_MAX when the calendar gives none.
std::int64_t fullDaysFrom(Date date, Date from);

// False when other is absent; otherwise the calendar's comparison at day, week of year,
// month and weekday granularity.
bool isOnSameDayAs(Date date, std::optional<Date> other);
bool isOnSameWeekAs(Date date, std::optional<Date> other);
bool isOnSameMonthAs(Date date, std::optional<Date> other);
bool isOnSameWeekday(Date date, std::optional<Date> other);

// 00:00 on the first day of the date's week (in the calendar's first weekday) and month.
std::optional<Date> startOfWeek(Date date);
std::optional<Date> startOfMonth(Date date);
// The first of the date's month at the date's time of day.
Date firstDayOfMonth(Date date);
// The same time of day on the given weekday of the Sunday-to-Saturday week of the date.
Date offset(Date date, DayOfWeek to);

// The date written with a new formatter of that fixed format (current locale and zone).
std::string stringWithFormat(Date date, const std::string& format);
// The short time in the user's locale, lower-cased, its spaces made no-break ("9:30 pm").
std::string timeString(Date date);
// The long date in the user's locale, without the year in the current year.
std::string dateString(Date date);

}  // namespace ostrel
