/*
 * Checks the free date helpers, and the Date members reached through ol() and
 * ApplicationExtension, above all in zones where a calendar day is not 24 hours long. Tables of
 * instants are written with utc(), so an expected value does not depend on the calendar under
 * test; checks about wall times use local(). The helpers take zone and locale from the current
 * environment, so each test sets it before calling them, the table tests once per case.
 */
#include <gtest/gtest.h>

#include <string>

#include "DateTestSupport.h"
#include "OstrelKit/foundation/ApplicationExtension.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using test::local;
using test::utc;

// Dates are compared as UTC texts in whole seconds, so that a failure prints both sides readably.
std::string text(Date date) { return date.description(); }

TEST(DateHelpersTest, MidnightsOnTheDaysOfClockChanges) {
    struct Case {
        const char* zone;
        Date date;
        Date midnight;
        Date dayEnd;
        std::optional<Date> followingMidnight = std::nullopt;  // when it differs from dayEnd
    };
    // New York's 10 March runs from 05:00 UTC (00:00 at GMT-5) to 04:00 UTC the next day (00:00 at
    // GMT-4), 23 hours; its 3 November runs from 04:00 to 05:00, 25 hours. Lord Howe shifts by
    // half an hour, so its two days last 24.5 and 23.5 hours.
    const Case cases[] = {
        {"America/New_York", utc(2024, 3, 10, 16), utc(2024, 3, 10, 5), utc(2024, 3, 11, 4)},
        {"America/New_York", utc(2024, 11, 3, 16), utc(2024, 11, 3, 4), utc(2024, 11, 4, 5)},
        {"Europe/Berlin", utc(2024, 3, 31, 10), utc(2024, 3, 30, 23), utc(2024, 3, 31, 22)},
        {"Europe/Berlin", utc(2024, 10, 27, 10), utc(2024, 10, 26, 22), utc(2024, 10, 27, 23)},
        {"Australia/Lord_Howe", utc(2024, 4, 7, 2), utc(2024, 4, 6, 13), utc(2024, 4, 7, 13, 30)},
        {"Australia/Lord_Howe", utc(2024, 10, 6, 2), utc(2024, 10, 5, 13, 30),
         utc(2024, 10, 6, 13)},
        // Midnight itself is skipped: the day starts at 01:00, and a day after that start
        // is 01:00 of the next day, not its midnight.
        {"America/Havana", utc(2024, 3, 10, 16), utc(2024, 3, 10, 5), utc(2024, 3, 11, 4),
         utc(2024, 3, 11, 5)},
        {"America/Santiago", utc(2024, 9, 8, 16), utc(2024, 9, 8, 4), utc(2024, 9, 9, 3),
         utc(2024, 9, 9, 4)},
        {"America/Santiago", utc(2024, 9, 7, 16), utc(2024, 9, 7, 4), utc(2024, 9, 8, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + text(c.date));
        // The table's dates are absolute and could be built before the zone was set; the helpers
        // below must run after it.
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        EXPECT_EQ(text(normalizedAtMidnight(c.date)), text(c.midnight));
        EXPECT_EQ(text(normalizedAtDayEnd(c.date)), text(c.dayEnd));
        // The two helpers part only in the rows whose day has no midnight. For 8 September in
        // Santiago normalizedAtDayEnd gives 03:00 UTC, which is 00:00 on the 9th at GMT-3, while
        // normalizedAtFollowingMidnight gives 04:00 UTC, which is 01:00.
        EXPECT_EQ(text(normalizedAtFollowingMidnight(c.date)),
                  text(c.followingMidnight.value_or(c.dayEnd)));
    }
}

// Zones whose clocks change at midnight: the change day starts at 01:00 or at the first of
// two midnights, its neighbours at 00:00. Each day's start is found from any moment of any
// of the three days, never from another day's start moved by whole days.
TEST(DateHelpersTest, StartsOfCalendarDaysAroundMidnightClockChanges) {
    // Havana's November rows are the kind with two midnights: 3 November starts at the first
    // 00:00, 04:00 UTC, and the next day at 05:00 UTC, 25 hours later.
    const struct {
        const char* zone;
        Date starts[3];  // the day before the change, the change day, the day after
    } cases[] = {
        {"America/Santiago", {utc(2024, 9, 7, 4), utc(2024, 9, 8, 4), utc(2024, 9, 9, 3)}},
        {"America/Havana", {utc(2024, 3, 9, 5), utc(2024, 3, 10, 5), utc(2024, 3, 11, 4)}},
        {"America/Havana", {utc(2024, 11, 2, 4), utc(2024, 11, 3, 4), utc(2024, 11, 4, 5)}},
        {"America/Asuncion", {utc(2024, 10, 5, 4), utc(2024, 10, 6, 4), utc(2024, 10, 7, 3)}},
        {"Atlantic/Azores", {utc(2024, 3, 30, 1), utc(2024, 3, 31, 1), utc(2024, 4, 1, 0)}},
        {"Atlantic/Azores", {utc(2024, 10, 26, 0), utc(2024, 10, 27, 0), utc(2024, 10, 28, 1)}},
        {"Asia/Beirut", {utc(2024, 3, 29, 22), utc(2024, 3, 30, 22), utc(2024, 3, 31, 21)}},
        {"Africa/Cairo", {utc(2024, 4, 24, 22), utc(2024, 4, 25, 22), utc(2024, 4, 26, 21)}},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        for (int j = 0; j < 3; ++j) {
            // The day's first moment, half an hour in, and its last second.
            const Date next = j < 2 ? c.starts[j + 1] : c.starts[j].addingTimeInterval(86400);
            // The table ends with the third day's start, so that day's end is taken as 24 hours
            // on, which holds because the change is already over. One second before the next start
            // must still belong to the old day.
            for (const Date reference :
                 {c.starts[j], c.starts[j].addingTimeInterval(1800), next.addingTimeInterval(-1)}) {
                // The reference lies in day j and day k is asked for, so the distance k - j runs
                // from -2 to 2 and is tried in both directions.
                for (int k = 0; k < 3; ++k) {
                    SCOPED_TRACE(std::string(c.zone) + " from " + text(reference) + " by " +
                                 std::to_string(k - j));
                    EXPECT_EQ(text(startOfCalendarDay(reference, k - j)), text(c.starts[k]));
                    // The target is one minute into its day to show that dates are counted and not
                    // elapsed time: from the last second of one day to this point is 61 seconds,
                    // and the result is still 1.
                    EXPECT_EQ(calendarDaysSince(reference, c.starts[k].addingTimeInterval(60)),
                              k - j);
                }
            }
        }
    }
}

TEST(DateHelpersTest, AddingDaysAcrossClockChangesKeepsTheWallTime) {
    struct Case {
        const char* zone;
        Date start;
        int days;
        Date expected;
    };
    // Berlin's 09:00 on 26 October is 07:00 UTC at GMT+2; seven days on, 09:00 is 08:00 UTC at
    // GMT+1, so 169 hours pass instead of 168. The row with -2 crosses the March change backwards.
    const Case cases[] = {
        {"America/New_York", utc(2024, 3, 9, 14), 1, utc(2024, 3, 10, 13)},  // 09:00 → 09:00
        {"America/New_York", utc(2024, 11, 2, 13), 1, utc(2024, 11, 3, 14)},
        {"America/New_York", utc(2024, 3, 11, 13), -2, utc(2024, 3, 9, 14)},
        {"Europe/Berlin", utc(2024, 3, 30, 8), 1, utc(2024, 3, 31, 7)},
        {"Europe/Berlin", utc(2024, 10, 26, 7), 7, utc(2024, 11, 2, 8)},
        {"Australia/Lord_Howe", utc(2024, 4, 5, 22), 1, utc(2024, 4, 6, 22, 30)},  // 09:00 → 09:00
        {"Australia/Lord_Howe", utc(2024, 10, 4, 22, 30), 1, utc(2024, 10, 5, 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + text(c.start));
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        EXPECT_EQ(text(addingDays(c.start, c.days)), text(c.expected));
        // Hours are absolute: 24 of them across a change land an hour off the wall time.
        EXPECT_EQ(addingHours(c.start, 24 * c.days), c.start.addingTimeInterval(86400.0 * c.days));
    }
}

TEST(DateHelpersTest, WithTimeComponentIntoSkippedAndRepeatedHours) {
    struct Case {
        const char* zone;
        Date day;
        Date timeOf;
        Date expected;
    };
    // The calendar day comes from day and only the wall time from timeOf, both read in the case's
    // zone. In New York 07:30 UTC on 1 January is 02:30, which 10 March lacks; the result, 07:30
    // UTC, is 03:30 at GMT-4. Lord Howe's gap is half an hour, so 02:15 becomes 02:45 there.
    const Case cases[] = {
        // 5 March 23:30 with a time of 07:15:30.
        {"Europe/Berlin", utc(2024, 3, 5, 22, 30), utc(2024, 1, 1, 6, 15, 30),
         utc(2024, 3, 5, 6, 15, 30)},
        // 02:30 is skipped: past the gap, minutes kept.
        {"America/New_York", utc(2024, 3, 10, 16), utc(2024, 1, 1, 7, 30), utc(2024, 3, 10, 7, 30)},
        {"Europe/Berlin", utc(2024, 3, 31, 10), utc(2024, 1, 1, 1, 30), utc(2024, 3, 31, 1, 30)},
        {"Australia/Lord_Howe", utc(2024, 10, 6, 2), utc(2024, 1, 1, 15, 15),
         utc(2024, 10, 5, 15, 45)},
        // 01:30 is repeated: the first one.
        {"America/New_York", utc(2024, 11, 3, 16), utc(2024, 1, 1, 6, 30), utc(2024, 11, 3, 5, 30)},
        {"Europe/Berlin", utc(2024, 10, 27, 10), utc(2024, 1, 1, 1, 30), utc(2024, 10, 27, 0, 30)},
        {"Australia/Lord_Howe", utc(2024, 4, 7, 2), utc(2024, 1, 1, 14, 45),
         utc(2024, 4, 6, 14, 45)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + text(c.day));
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        EXPECT_EQ(text(withTimeComponent(c.day, c.timeOf)), text(c.expected));
    }
}

TEST(DateHelpersTest, DaysSinceRoundsHoursUp) {
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    const Date reference = utc(2024, 6, 10, 12);
    struct Case {
        double hoursBefore;
        int days;
    };
    // A started day counts as a whole one: 25 hours are 1.04 days and give 2. A negative value
    // puts the first date after the reference, and rounding up then ends at 0, as with -5 hours,
    // or -0.21 days.
    for (const auto& c :
         {Case{0, 0}, Case{1, 1}, Case{24, 1}, Case{25, 2}, Case{-5, 0}, Case{-23, 0}}) {
        SCOPED_TRACE(c.hoursBefore);
        EXPECT_EQ(daysSince(addingHours(reference, -c.hoursBefore), reference), c.days);
    }
}

// Between the midnights of a day whose clock changes: a 25-hour day counts as two, a
// shorter one (23 h, Lord Howe's 23.5 h and 24.5 h) as one, while the calendar sees one day.
TEST(DateHelpersTest, DaysSinceAcrossTheDaysOfClockChanges) {
    struct Case {
        const char* zone;
        int y, m, d;
        int days;
    };
    const Case cases[] = {
        {"America/New_York", 2024, 11, 3, 2},   {"America/New_York", 2024, 3, 10, 1},
        {"Europe/Berlin", 2024, 10, 27, 2},     {"Europe/Berlin", 2024, 3, 31, 1},
        {"Australia/Lord_Howe", 2024, 4, 7, 1}, {"Australia/Lord_Howe", 2024, 10, 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.m) + "/" + std::to_string(c.d));
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        // local() needs the case's zone, so these dates can only be built once env is in place.
        const Date midnight = local(c.y, c.m, c.d);
        const Date next = normalizedAtDayEnd(midnight);
        // Lord Howe's 24.5 hours give 1, so the count goes by whole hours: 24 / 24 is 1, where
        // 24.5 / 24 would round up to 2.
        EXPECT_EQ(daysSince(midnight, next), c.days);
        // The argument order is reversed here: fullDaysFrom takes the later date first, daysSince
        // the earlier one.
        EXPECT_EQ(fullDaysFrom(next, midnight), 1);
    }
}

TEST(DateHelpersTest, DaysAgoAndSameUnits) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    // This Sunday is the day Berlin's clocks go forward, and it closes both a Monday-first week
    // and a month, so one reference touches all these boundaries.
    const Date reference = local(2024, 3, 31, 15);
    EXPECT_EQ(daysAgo(0, reference), local(2024, 3, 31));
    EXPECT_EQ(daysAgo(1, reference), local(2024, 3, 30));
    // A negative count looks ahead. The results are starts of days, whatever the reference's time
    // of day.
    EXPECT_EQ(daysAgo(-1, reference), local(2024, 4, 1));
    // The calendar day decides, not the hours passed: 23:59 of the day before is less than 24
    // hours back and still one day ago, while two minutes later is the same day.
    EXPECT_TRUE(isSomeDaysAgo(local(2024, 3, 30, 23, 59), 1, reference));
    EXPECT_FALSE(isSomeDaysAgo(local(2024, 3, 31, 0, 1), 1, reference));

    // A missing second date matches nothing, so a caller gets false without testing for it first.
    EXPECT_FALSE(isOnSameDayAs(reference, std::nullopt));
    EXPECT_FALSE(isOnSameWeekAs(reference, std::nullopt));
    EXPECT_FALSE(isOnSameMonthAs(reference, std::nullopt));
    EXPECT_FALSE(isOnSameWeekday(reference, std::nullopt));
    EXPECT_TRUE(isOnSameDayAs(reference, local(2024, 3, 31, 0, 0)));
    EXPECT_TRUE(isOnSameWeekAs(reference, local(2024, 3, 25)));  // Monday-first week
    EXPECT_FALSE(isOnSameWeekAs(reference, local(2024, 4, 1)));
    EXPECT_TRUE(isOnSameMonthAs(reference, local(2024, 3, 1)));
    EXPECT_EQ(startOfWeek(reference), local(2024, 3, 25));
    EXPECT_EQ(startOfMonth(reference), local(2024, 3, 1));
    // Unlike startOfMonth, this moves only the day and keeps the reference's 15:00.
    EXPECT_EQ(firstDayOfMonth(reference), local(2024, 3, 1, 15));
}

TEST(DateHelpersTest, OffsetToAWeekdayStaysInTheSundayWeek) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    const Date wednesday = local(2024, 3, 6, 10);
    // German weeks start on Monday, yet Sunday is found three days before the Wednesday and not
    // four days after it, so the locale's first weekday has no say. The time of day stays.
    EXPECT_EQ(offset(wednesday, DayOfWeek::sunday), local(2024, 3, 3, 10));
    EXPECT_EQ(offset(wednesday, DayOfWeek::saturday), local(2024, 3, 9, 10));
}

TEST(DateHelpersTest, TextsOfDatesAndTimes) {
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    // dateString leaves out the year only for dates in the clock's year, so a fixed clock keeps
    // "March 5" valid whenever the test runs. todayAtMidnight reads the same clock.
    platform::testing::FakeClock clock(local(2024, 6, 1, 12));
    const Date evening = local(2024, 3, 5, 21, 7);
    EXPECT_EQ(timeString(evening), "9:07\u00A0pm");
    EXPECT_EQ(timeString(evening).find(' '), std::string::npos);
    EXPECT_EQ(dateString(evening), "March 5");
    EXPECT_EQ(dateString(local(2023, 3, 5)), "March 5, 2023");
    EXPECT_EQ(stringWithFormat(evening, "yyyy-MM-dd HH:mm"), "2024-03-05 21:07");
    EXPECT_EQ(todayAtMidnight(), local(2024, 6, 1));
}

TEST(ApplicationExtensionTest, DateMembers) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "en_US");
    platform::testing::FakeClock clock(local(2024, 6, 1, 12));
    // Only hour and minute are given; the seconds must come out as zero.
    const Date nine = ApplicationExtension<Date>::with(9, 0);
    const auto calendar = platform::Calendar::current();
    EXPECT_EQ(calendar.component(platform::Calendar::Component::hour, nine), 9);
    EXPECT_EQ(calendar.component(platform::Calendar::Component::minute, nine), 0);
    EXPECT_EQ(calendar.component(platform::Calendar::Component::second, nine), 0);

    // The day comes from the clock and the time, down to the seconds, from the date itself.
    EXPECT_EQ(ol(local(2020, 1, 1, 18, 30, 15)).convertToToday(), local(2024, 6, 1, 18, 30, 15));
    // The instant itself is moved by the zone's offset, so that its UTC reading shows Berlin's
    // wall time: 10:00 becomes 12:00.
    EXPECT_EQ(ol(utc(2024, 6, 1, 10)).localDate(), utc(2024, 6, 1, 12));  // GMT+2 in summer
    // The argument is in hours and may be fractional: 1.5 adds 90 minutes.
    EXPECT_EQ(ol(local(2024, 6, 1, 10)).plus(1.5), local(2024, 6, 1, 11, 30));
    EXPECT_EQ(ol(local(2024, 6, 1, 10)).minus(2), local(2024, 6, 1, 8));
    EXPECT_EQ(ol(local(2024, 6, 1, 10)).startOfDay(), local(2024, 6, 1));

    struct Case {
        Date a, b;
        bool earlier;
    };
    // Only the time of day is compared, to the second: 08:59:59 on 9 January is earlier than
    // 09:00:00 on 1 January. Equal times are not earlier, even a year apart.
    const Case cases[] = {
        {local(2024, 1, 9, 8, 59, 59), local(2024, 1, 1, 9, 0, 0), true},
        {local(2024, 1, 1, 9, 0, 10), local(2024, 1, 9, 9, 0, 20), true},
        {local(2024, 1, 1, 9, 0, 20), local(2024, 1, 1, 9, 0, 10), false},
        {local(2024, 1, 1, 9, 0, 20), local(2025, 1, 1, 9, 0, 20), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ol(c.a).timeIsEarlerThanTimeFrom(c.b), c.earlier);

    const auto days =
        ApplicationExtension<Date>::obtainDates(local(2024, 3, 1, 10), local(2024, 3, 3, 10));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[1], local(2024, 3, 2, 10));
    EXPECT_EQ(days[2], local(2024, 3, 3, 10));
    // The dates step by a day from the start and keep its time, and one that lands exactly on the
    // end is included. From 10:00 to 20:00 of one day only the start fits, since the next step,
    // 10:00 on the 2nd, is past the end.
    EXPECT_EQ(ApplicationExtension<Date>::obtainDates(local(2024, 3, 1, 10), local(2024, 3, 1, 20))
                  .size(),
              1u);
}

TEST(DateHelpersDeathTest, AdditionThatCannotBeFormedStops) {
    platform::testing::ScopedEnvironment env("UTC", "en_US");
    // A date the calendar cannot form ends the process with a message naming count, unit and
    // start. The expected text is a regular expression, so its parentheses, plus sign and final
    // dot are escaped. Date(0) prints as the start of 2001.
    EXPECT_DEATH(addingDays(Date(1e17), 1), "Could not add 1 day\\(s\\) to .*, somehow\\.");
    EXPECT_DEATH(
        addingMonths(Date(0), 2000000000),
        "Could not add 2000000000 month\\(s\\) to 2001-01-01 00:00:00 \\+0000, somehow\\.");
}

}  // namespace
}  // namespace ostrel
