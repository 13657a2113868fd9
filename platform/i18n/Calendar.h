#pragma once

#include <unicode/uversion.h>

#include <initializer_list>
#include <memory>
#include <optional>

#include "platform/core/Date.h"
#include "platform/i18n/DateComponents.h"
#include "platform/i18n/Locale.h"
#include "platform/i18n/TimeZone.h"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace platform {

// A Gregorian calendar in a time zone, with a first weekday and a minimum number of days in
// the first week (from its locale unless set). Backed by ICU; the zone's rules come from the
// system tz database. Of two repeated wall times it picks the first, as the platform does.
// A value: copies are independent. Not safe to share between threads while mutated.
class Calendar {
  public:
    enum class Identifier { gregorian };

    enum class Component {
        era,
        year,
        month,
        day,
        hour,
        minute,
        second,
        nanosecond,
        weekday,
        weekdayOrdinal,
        quarter,
        weekOfMonth,
        weekOfYear,
        yearForWeekOfYear,
        timeZone
    };

    // How a wall time that does not exist (a skipped hour) is matched.
    enum class MatchingPolicy {
        nextTime,                             // the first existing moment after the gap
        nextTimePreservingSmallerComponents,  // later by the gap, smaller fields kept
        previousTimePreservingSmallerComponents,
        strict  // no result
    };
    // Which of two occurrences of a repeated wall time is taken.
    enum class RepeatedTimePolicy { first, last };
    enum class SearchDirection { forward, backward };

    // The user's calendar, built afresh from TimeZone::current(), Locale::current() and the
    // preferred first weekday at each call.
    static Calendar current();

    // A calendar in the current time zone and locale (no preferred first weekday).
    explicit Calendar(Identifier identifier);
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    // The user's chosen first weekday (1...7) that current() applies over the locale's;
    // none for the locale's own. Process-wide, safe from any thread.
    static void setPreferredFirstWeekday(std::optional<int> weekday);
    static std::optional<int> preferredFirstWeekday();

    Identifier identifier() const { return Identifier::gregorian; }
    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone timeZone);
    const Locale& locale() const { return locale_; }
    void setLocale(Locale locale);
    int firstWeekday() const;
    void setFirstWeekday(int weekday);
    int minimumDaysInFirstWeek() const;
    void setMinimumDaysInFirstWeek(int days);

    // One field of the date in this calendar.
    int component(Component component, Date date) const;
    // The asked-for fields of the date; the others stay absent.
    DateComponents dateComponents(std::initializer_list<Component> components, Date date) const;
    // The difference from start to end in the asked-for units, largest unit first (so only
    // what the larger units leave over goes into the smaller ones). Negative when end < start.
    DateComponents dateComponents(std::initializer_list<Component> components, Date start,
                                  Date end) const;

    // The date plus value units of the component: days, months and larger keep the wall time
    // (moving past a skipped hour); hours and smaller add absolute time. With wrapping, the
    // field rolls within its larger unit. None when the result cannot be formed.
    std::optional<Date> dateByAdding(Component component, int value, Date date,
                                     bool wrappingComponents = false) const;
    // Adds every present field, largest first.
    std::optional<Date> dateByAdding(const DateComponents& components, Date date,
                                     bool wrappingComponents = false) const;

    // The date's day at the given wall time, under the policies (only direction forward is
    // supported and backward is treated the same). None when the time is out of range or,
    // with the strict policy, falls into a gap.
    std::optional<Date> dateBySettingHour(int hour, int minute, int second, Date date,
                                          MatchingPolicy matchingPolicy,
                                          RepeatedTimePolicy repeatedTimePolicy,
                                          SearchDirection direction) const;

    // The date the components form; absent fields take their lowest value (year 1, January,
    // day 1, midnight), a component time zone wins over the calendar's. Lenient like the
    // platform: month 13 is January of the next year. None when ICU cannot form it.
    std::optional<Date> date(const DateComponents& components) const;

    // Whether both dates lie in the same unit: same day, same week of year, same month...
    bool isDate(Date date1, Date date2, Component granularity) const;

    // 00:00 of the date's day, or the first moment of the day when midnight is skipped.
    Date startOfDay(Date date) const;

    // The first date after (forward) or before (backward) the given date whose fields match
    // every present field of the components, under the policies; none when no such date lies
    // within a few hundred years.
    std::optional<Date> nextDate(Date after, const DateComponents& matching,
                                 MatchingPolicy matchingPolicy,
                                 RepeatedTimePolicy repeatedTimePolicy,
                                 SearchDirection direction) const;

    // The ICU calendar, set to no particular time; clone it before use.
    const icu::Calendar& icuCalendar() const { return *calendar_; }

  private:
    Calendar(TimeZone timeZone, Locale locale);
    void rebuild();

    TimeZone timeZone_;
    Locale locale_;
    std::optional<int> firstWeekday_;
    std::optional<int> minimumDays_;
    std::unique_ptr<icu::Calendar> calendar_;
};

}  // namespace platform
