/*
 * Pins down time zone, calendar and formatter behaviour around clock changes, with expected
 * instants written in UTC so that they don't depend on the code under test. Most tests set a zone
 * and locale through ScopedEnvironment, then take Calendar::current(), which picks both up; that
 * order matters. Tables of cases cover skipped times, where clocks go forward, and repeated times,
 * where they go back. Lord Howe appears often because its clocks move by half an hour, which
 * exposes arithmetic that assumes whole hours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/TimeZone.h"
#include "platform/testing/ScopedCalendar.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/testing/UtcDate.h"

namespace platform {
namespace {

using Component = Calendar::Component;
using Policy = Calendar::MatchingPolicy;
using Repeated = Calendar::RepeatedTimePolicy;
using Direction = Calendar::SearchDirection;

Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return testing::utcDate(y, mo, d, h, mi, s);
}

// Turns a wall time in the calendar's zone into an instant. A skipped time comes out past the gap
// and a repeated one as its first occurrence, as ComponentsSameUnitsAndForming checks. If the
// calendar can't form the date, value() throws and the test fails.
Date local(const Calendar& calendar, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return calendar.date(c).value();
}

std::string iso(Date date) { return date.description(); }

TEST(TimeZoneTest, OffsetsComeFromTheSystemDatabase) {
    struct Case {
        const char* zone;
        Date when;
        int offset;
        bool dst;
    };
    // Several instants sit exactly on a change, where the new offset must already apply. In New
    // York 06:59:59 UTC is 01:59:59 at -5 hours, and one second later the clock reads 03:00 at -4.
    // Lord Howe alternates between 37800 seconds (10:30) and 39600 (11:00).
    const Case cases[] = {
        // Mexico City has kept standard time all year since October 2022.
        {"America/Mexico_City", utc(2023, 7, 1, 18), -6 * 3600, false},
        {"America/Mexico_City", utc(2022, 7, 1, 18), -5 * 3600, true},
        {"America/New_York", utc(2024, 3, 10, 6, 59, 59), -5 * 3600, false},
        {"America/New_York", utc(2024, 3, 10, 7), -4 * 3600, true},
        {"Europe/Berlin", utc(2024, 10, 27, 1), 3600, false},
        {"Australia/Lord_Howe", utc(2024, 4, 6, 15), 37800, false},
        {"Australia/Lord_Howe", utc(2024, 10, 5, 15, 30), 39600, true},
        // Past the zone file's last listed transition its POSIX rule carries on.
        {"America/New_York", utc(2050, 7, 1), -4 * 3600, true},
        {"America/New_York", utc(2050, 12, 1), -5 * 3600, false},
        {"Australia/Lord_Howe", utc(2060, 1, 1), 39600, true},
        {"America/Mexico_City", utc(2060, 7, 1), -6 * 3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + iso(c.when));
        auto zone = TimeZone::named(c.zone);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->secondsFromGMT(c.when), c.offset);
        EXPECT_EQ(zone->isDaylightSavingTime(c.when), c.dst);
    }
}

TEST(TimeZoneTest, CurrentFollowsTZAndUnknownNamesGiveGMT) {
    EXPECT_FALSE(TimeZone::named("Nowhere/Atlantis"));
    EXPECT_FALSE(TimeZone::named("../../etc/passwd"));
    {
        // POSIX allows a colon before the zone name in TZ; it must not show up in the identifier.
        testing::ScopedEnvironment env(":Europe/Berlin", "en_US");
        EXPECT_EQ(TimeZone::current().identifier(), "Europe/Berlin");
    }
    {
        // An unknown zone in TZ gives GMT, whereas named() returns nothing for the same name.
        testing::ScopedEnvironment env("Nowhere/Atlantis", "en_US");
        EXPECT_EQ(TimeZone::current().secondsFromGMT(utc(2024, 7, 1)), 0);
    }
    testing::ScopedEnvironment env("Asia/Tokyo", "en_US");
    EXPECT_EQ(Calendar::current().timeZone().identifier(), "Asia/Tokyo");
}

TEST(CalendarTest, MexicoCityFormattersAgreeWithTheCalendar) {
    testing::ScopedEnvironment env("America/Mexico_City", "en_US");
    Calendar calendar = Calendar::current();
    const Date noon = local(calendar, 2023, 7, 1, 12);
    EXPECT_EQ(noon, utc(2023, 7, 1, 18));
    EXPECT_EQ(calendar.component(Component::hour, noon), 12);
    DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm");
    EXPECT_EQ(formatter.string(noon), "2023-07-01 12:00");
    EXPECT_EQ(formatter.date("2023-07-01 12:00"), noon);
    DateFormatter styled;
    styled.setDateStyle(DateFormatter::Style::long_);
    styled.setTimeStyle(DateFormatter::Style::short_);
    // Output has a narrow no-break space, U+202F, before PM, yet the next line parses the same
    // text with an ordinary space. Both must lead to the same instant.
    EXPECT_EQ(styled.string(noon), "July 1, 2023 at 12:00\u202FPM");
    EXPECT_EQ(styled.date("July 1, 2023 at 12:00 PM"), noon);
}

TEST(CalendarTest, FirstWeekdayFollowsLocaleAndPreference) {
    {
        testing::ScopedEnvironment env("UTC", "en_US.UTF-8");
        // Weekdays count from 1 for Sunday, so 2 is Monday and 7 Saturday. The scoped preference
        // outranks the locale's own first day.
        EXPECT_EQ(Calendar::current().firstWeekday(), 1);
        testing::ScopedFirstWeekday preference(7);
        EXPECT_EQ(Calendar::current().firstWeekday(), 7);
    }
    testing::ScopedEnvironment env("UTC", "de_DE.UTF-8");
    EXPECT_EQ(Calendar::current().firstWeekday(), 2);
}

// Midnight of each day, and of days whose midnight the clock skips.
TEST(CalendarTest, StartOfDayAcrossClockChanges) {
    struct Case {
        const char* zone;
        int y, m, d, h, mi;  // a local time on the day
        Date expected;
    };
    // The offset must be the one in force at midnight, not at the time passed in. On 3 November
    // 23:00 in New York is at -5 hours, but that day began at -4, so the expected start is 04:00
    // UTC and not 05:00.
    const Case cases[] = {
        {"America/New_York", 2024, 3, 10, 12, 0, utc(2024, 3, 10, 5)},
        {"America/New_York", 2024, 11, 3, 23, 0, utc(2024, 11, 3, 4)},
        {"Europe/Berlin", 2024, 3, 31, 12, 0, utc(2024, 3, 30, 23)},
        {"Australia/Lord_Howe", 2024, 10, 6, 12, 0, utc(2024, 10, 5, 13, 30)},
        {"America/Havana", 2024, 3, 10, 12, 0,
         utc(2024, 3, 10, 5)},  // 01:00, the first time of the day
        {"America/Santiago", 2024, 9, 8, 12, 0, utc(2024, 9, 8, 4)},  // likewise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        testing::ScopedEnvironment env(c.zone, "en_US");
        Calendar calendar = Calendar::current();
        EXPECT_EQ(iso(calendar.startOfDay(local(calendar, c.y, c.m, c.d, c.h, c.mi))),
                  iso(c.expected));
    }
}

TEST(CalendarTest, SettingAnHourHonoursThePolicies) {
    struct Case {
        const char* zone;
        int y, m, d;
        int h, mi;
        Policy policy;
        Repeated repeated;
        std::optional<Date> expected;
    };
    // For the skipped 02:30 in New York, nextTime gives the first moment after the gap, 03:00
    // (07:00 UTC). The preserving policies keep the minutes: the next one gives 03:30 (07:30 UTC),
    // the previous one 01:30 (06:30 UTC). Strict gives nothing. A repeated 01:30 is 05:30 UTC at
    // -4 hours the first time and 06:30 UTC at -5 the second, and Repeated selects between them.
    const Case cases[] = {
        // Skipped: 02:30 does not exist on these days.
        {"America/New_York", 2024, 3, 10, 2, 30, Policy::nextTime, Repeated::first,
         utc(2024, 3, 10, 7)},
        {"America/New_York", 2024, 3, 10, 2, 30, Policy::nextTimePreservingSmallerComponents,
         Repeated::first, utc(2024, 3, 10, 7, 30)},
        {"America/New_York", 2024, 3, 10, 2, 30, Policy::previousTimePreservingSmallerComponents,
         Repeated::first, utc(2024, 3, 10, 6, 30)},
        {"America/New_York", 2024, 3, 10, 2, 30, Policy::strict, Repeated::first, std::nullopt},
        {"Europe/Berlin", 2024, 3, 31, 2, 15, Policy::nextTimePreservingSmallerComponents,
         Repeated::first, utc(2024, 3, 31, 1, 15)},
        {"Australia/Lord_Howe", 2024, 10, 6, 2, 10, Policy::nextTimePreservingSmallerComponents,
         Repeated::first, utc(2024, 10, 5, 15, 40)},  // 02:40 +11
        {"Australia/Lord_Howe", 2024, 10, 6, 2, 10, Policy::nextTime, Repeated::first,
         utc(2024, 10, 5, 15, 30)},  // 02:30 +11
        // Repeated: 01:30 happens twice.
        {"America/New_York", 2024, 11, 3, 1, 30, Policy::nextTime, Repeated::first,
         utc(2024, 11, 3, 5, 30)},
        {"America/New_York", 2024, 11, 3, 1, 30, Policy::nextTime, Repeated::last,
         utc(2024, 11, 3, 6, 30)},
        {"Europe/Berlin", 2024, 10, 27, 2, 30, Policy::nextTime, Repeated::first,
         utc(2024, 10, 27, 0, 30)},
        {"Australia/Lord_Howe", 2024, 4, 7, 1, 45, Policy::nextTime, Repeated::first,
         utc(2024, 4, 6, 14, 45)},  // 01:45 +11, before the clocks go back half an hour
        {"Australia/Lord_Howe", 2024, 4, 7, 1, 45, Policy::nextTime, Repeated::last,
         utc(2024, 4, 6, 15, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.h) + ":" + std::to_string(c.mi));
        testing::ScopedEnvironment env(c.zone, "en_US");
        Calendar calendar = Calendar::current();
        // Noon only names the day and lies clear of the clock change. The expected times fall
        // before it although the direction is forward, so the search covers the whole day instead
        // of starting at the given instant.
        const Date noon = local(calendar, c.y, c.m, c.d, 12);
        auto result = calendar.dateBySettingHour(c.h, c.mi, 0, noon, c.policy, c.repeated,
                                                 Direction::forward);
        // Stops here when just one side has a value, so the comparison below never dereferences an
        // empty optional.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(iso(*result), iso(*c.expected));
        }
    }
    Calendar calendar = Calendar::current();
    // Hours run from 0 to 23; 24 is refused, not carried into the next day.
    EXPECT_FALSE(calendar.dateBySettingHour(24, 0, 0, Date(0), Policy::nextTime, Repeated::first,
                                            Direction::forward));
}

TEST(CalendarTest, AddingKeepsWallTimeForDaysAndAbsoluteTimeForHours) {
    struct Case {
        const char* zone;
        Date start;
        Component component;
        int value;
        Date expected;
    };
    // Days move the wall clock and hours move elapsed time. From 9 March 17:00 UTC, noon in New
    // York, one day leads to noon at the new offset, 16:00 UTC, just 23 hours later; 24 hours lead
    // to 17:00 UTC, which is 13:00 there. Adding a month to 31 January stops at 29 February, the
    // last day that exists.
    const Case cases[] = {
        {"America/New_York", utc(2024, 3, 9, 17), Component::day, 1,
         utc(2024, 3, 10, 16)},  // 12:00 → 12:00
        {"America/New_York", utc(2024, 11, 2, 16), Component::day, 1, utc(2024, 11, 3, 17)},
        {"America/New_York", utc(2024, 3, 9, 7, 30), Component::day, 1,
         utc(2024, 3, 10, 7, 30)},  // 02:30 → 03:30
        {"America/New_York", utc(2024, 3, 9, 17), Component::hour, 24, utc(2024, 3, 10, 17)},
        {"Europe/Berlin", utc(2024, 3, 30, 23), Component::day, 1, utc(2024, 3, 31, 22)},
        {"Europe/Berlin", utc(2024, 3, 31, 22), Component::day, -1, utc(2024, 3, 30, 23)},
        {"Australia/Lord_Howe", utc(2024, 10, 5, 1), Component::day, 1, utc(2024, 10, 6, 0, 30)},
        {"Europe/Berlin", utc(2024, 1, 31, 11), Component::month, 1, utc(2024, 2, 29, 11)},
        {"Europe/Berlin", utc(2024, 1, 31, 11), Component::second, 90, utc(2024, 1, 31, 11, 1, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + iso(c.start));
        testing::ScopedEnvironment env(c.zone, "en_US");
        auto result = Calendar::current().dateByAdding(c.component, c.value, c.start);
        ASSERT_TRUE(result);
        EXPECT_EQ(iso(*result), iso(c.expected));
    }
    testing::ScopedEnvironment env("UTC", "en_US");
    Calendar calendar = Calendar::current();
    // Fractions of a second survive; the unrepresentable gives none.
    EXPECT_EQ(calendar.dateByAdding(Component::day, 1, Date(10.25)), Date(86410.25));
    EXPECT_FALSE(calendar.dateByAdding(Component::day, 1, Date(std::nan(""))));
    // A year this far out must be reported as no date, not overflow into a wrong one.
    EXPECT_FALSE(calendar.dateByAdding(Component::year, 2000000000, Date(0)));
    // Wrapping rolls the day within its month.
    EXPECT_EQ(iso(*calendar.dateByAdding(Component::day, 1, utc(2024, 1, 31, 8), true)),
              iso(utc(2024, 1, 1, 8)));
}

TEST(CalendarTest, DifferencesCountLargestUnitFirst) {
    testing::ScopedEnvironment env("America/New_York", "en_US");
    Calendar calendar = Calendar::current();
    // Across the autumn change the day between two midnights has 25 hours.
    const Date before = local(calendar, 2024, 11, 3);
    const Date after = local(calendar, 2024, 11, 4);
    // The same two midnights are 25 hours apart but one calendar day, so the answer depends on the
    // units asked for.
    EXPECT_EQ(calendar.dateComponents({Component::hour}, before, after).hour, 25);
    EXPECT_EQ(calendar.dateComponents({Component::day}, before, after).day, 1);
    // The span is 47.5 hours. One whole day is taken first, which leaves 23 hours, and then 30
    // minutes.
    auto mixed = calendar.dateComponents({Component::day, Component::hour, Component::minute},
                                         local(calendar, 2024, 1, 1, 10),
                                         local(calendar, 2024, 1, 3, 9, 30));
    EXPECT_EQ(mixed.day, 1);
    EXPECT_EQ(mixed.hour, 23);
    EXPECT_EQ(mixed.minute, 30);
    EXPECT_EQ(calendar.dateComponents({Component::day}, after, before).day, -1);
    // The gap of 1.75 seconds is truncated to 1, not rounded to 2.
    EXPECT_EQ(calendar.dateComponents({Component::second}, Date(0.5), Date(2.25)).second, 1);
}

TEST(CalendarTest, ComponentsSameUnitsAndForming) {
    testing::ScopedEnvironment env("Europe/Berlin", "de_DE");
    Calendar calendar = Calendar::current();
    const Date date = local(calendar, 2024, 3, 6, 13, 14, 15);  // a Wednesday
    auto c = calendar.dateComponents({Component::year, Component::month, Component::day,
                                      Component::weekday, Component::hour, Component::weekOfYear},
                                     date);
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 6);
    EXPECT_EQ(c.weekday, 4);
    EXPECT_EQ(c.hour, 13);
    EXPECT_EQ(c.weekOfYear, 10);
    // A unit that was not requested stays unset, which differs from being zero.
    EXPECT_FALSE(c.minute);

    EXPECT_TRUE(calendar.isDate(date, local(calendar, 2024, 3, 6), Component::day));
    EXPECT_FALSE(calendar.isDate(date, local(calendar, 2024, 3, 7), Component::day));
    EXPECT_TRUE(calendar.isDate(date, local(calendar, 2024, 3, 10, 23),
                                Component::weekOfYear));  // Sunday ends it
    // 11 March is a Monday, where the German week turns over, so it is already in week 11.
    EXPECT_FALSE(calendar.isDate(date, local(calendar, 2024, 3, 11), Component::weekOfYear));
    EXPECT_TRUE(calendar.isDate(date, local(calendar, 2024, 3, 31, 23), Component::month));

    // With no weekday given, the week's first day is used. That is Monday under de_DE, hence 4
    // March at midnight.
    DateComponents week;
    week.yearForWeekOfYear = 2024;
    week.weekOfYear = 10;
    EXPECT_EQ(calendar.date(week), local(calendar, 2024, 3, 4));  // the Monday
    // Units left out fall back to their start and not to today, so an hour alone lands in year 1.
    DateComponents time;
    time.hour = 9;
    auto nine = calendar.date(time);
    ASSERT_TRUE(nine);
    EXPECT_EQ(calendar.component(Component::hour, *nine), 9);
    EXPECT_EQ(calendar.component(Component::year, *nine), 1);
    // Of the two 02:30s of 27 October the first one (summer time); of the skipped 02:30 of
    // 31 March the time past the gap.
    EXPECT_EQ(iso(local(calendar, 2024, 10, 27, 2, 30)), iso(utc(2024, 10, 27, 0, 30)));
    EXPECT_EQ(iso(local(calendar, 2024, 3, 31, 2, 30)), iso(utc(2024, 3, 31, 1, 30)));
}

TEST(CalendarTest, NextDateAcrossClockChanges) {
    testing::ScopedEnvironment env("America/New_York", "en_US");
    Calendar calendar = Calendar::current();
    DateComponents sundayAt230;
    sundayAt230.weekday = 1;
    sundayAt230.hour = 2;
    sundayAt230.minute = 30;
    sundayAt230.second = 0;
    const Date friday = local(calendar, 2024, 3, 8, 12);
    // The skipped 02:30 moves past the gap, keeping its minutes.
    EXPECT_EQ(
        iso(*calendar.nextDate(friday, sundayAt230, Policy::nextTimePreservingSmallerComponents,
                               Repeated::first, Direction::forward)),
        iso(utc(2024, 3, 10, 7, 30)));
    // Unlike the policy above, this one drops the 30 minutes and gives the end of the gap, 03:00
    // local or 07:00 UTC.
    EXPECT_EQ(iso(*calendar.nextDate(friday, sundayAt230, Policy::nextTime, Repeated::first,
                                     Direction::forward)),
              iso(utc(2024, 3, 10, 7)));
    // Strict skips the day that lacks the time.
    EXPECT_EQ(iso(*calendar.nextDate(friday, sundayAt230, Policy::strict, Repeated::first,
                                     Direction::forward)),
              iso(utc(2024, 3, 17, 6, 30)));
    DateComponents at130;
    at130.hour = 1;
    at130.minute = 30;
    // Forward from Saturday noon, the next 01:30 is on Sunday, when it happens twice; the first is
    // at -4 hours, 05:30 UTC. Backward, the nearest one is that same Saturday's, also at -4 hours.
    const Date saturday = local(calendar, 2024, 11, 2, 12);
    EXPECT_EQ(iso(*calendar.nextDate(saturday, at130, Policy::nextTime, Repeated::first,
                                     Direction::forward)),
              iso(utc(2024, 11, 3, 5, 30)));
    EXPECT_EQ(iso(*calendar.nextDate(saturday, at130, Policy::nextTime, Repeated::first,
                                     Direction::backward)),
              iso(utc(2024, 11, 2, 5, 30)));
    // No year has a 30 February, so the search has to give up and return nothing instead of
    // running on.
    DateComponents never;
    never.month = 2;
    never.day = 30;
    EXPECT_FALSE(
        calendar.nextDate(saturday, never, Policy::nextTime, Repeated::first, Direction::forward));
}

}  // namespace
}  // namespace platform
