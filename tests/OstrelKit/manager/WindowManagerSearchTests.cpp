/*
 * Checks how the window manager looks up windows around a date, measures the fasts between them
 * and builds new windows on free days. The tests put a history, and sometimes a current window,
 * into the manager and compare the results with known windows or instants. Some lookups scan day
 * by day; the neighbour queries take either a window or a date. Days are local calendar days, so
 * several cases sit on days of 23 or 25 hours, where stepping by 24 hours can go wrong.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;

using Query = std::shared_ptr<Window> (WindowManager::*)(Date) const;

// The queries reach ten days, the tenth included, and the two strict ones leave out the date's own
// day. Matches go by day, not by time: the window at 23:00 on 20 June is found by the on-or-before
// query asked at 09:00 that day.
TEST_F(WindowManagerTest, DayByDaySearchReachesTenDays) {
    const Date date = local(2024, 6, 20, 9);
    struct Case {
        const char* name;
        Query query;
        int step;   // the direction the query searches in
        int first;  // the first day offset it finds
    };
    const Case cases[] = {
        {"on or before", &WindowManager::windowOnOrBeforeDate, -1, 0},
        {"before", &WindowManager::windowBeforeDate, -1, 1},
        {"on or after", &WindowManager::windowOnOrAfterDate, 1, 0},
        {"after", &WindowManager::windowAfterDate, 1, 1},
    };
    for (const auto& c : cases) {
        for (int days = 0; days <= 11; ++days) {
            auto manager = makeManager();
            const auto found =
                window(addingDays(local(2024, 6, 20, 23), c.step * days), std::nullopt);
            WindowManagerTestPeer::setPreviousWindows(*manager, {found});
            const bool expected = days >= c.first && days <= 10;
            // The outer parentheses are needed because a function call binds more tightly than the
            // member pointer operator.
            EXPECT_EQ(((*manager).*c.query)(date), expected ? found : nullptr)
                << c.name << " " << days;
        }
    }
}

// Calendar days: a 23-hour day is not stepped over.
TEST_F(WindowManagerTest, DayByDaySearchSeesTheWindowOfTheSpringForwardDay) {
    struct Case {
        const char* zone;
        Date windowStart;
        Query query;
        Date date;
    };
    const Case cases[] = {
        // 12:00 EDT on 10 March; asked from 00:30 EDT on the 11th, and from 23:30 EST on the 9th.
        {"America/New_York", utc(2024, 3, 10, 16), &WindowManager::windowOnOrBeforeDate,
         utc(2024, 3, 11, 4, 30)},
        {"America/New_York", utc(2024, 3, 10, 16), &WindowManager::windowBeforeDate,
         utc(2024, 3, 11, 4, 30)},
        {"America/New_York", utc(2024, 3, 10, 16), &WindowManager::windowAfterDate,
         utc(2024, 3, 10, 4, 30)},
        // 12:00 CEST on 31 March; asked from 00:30 CEST on 1 April, and from 23:30 CET on the 30th.
        {"Europe/Berlin", utc(2024, 3, 31, 10), &WindowManager::windowOnOrBeforeDate,
         utc(2024, 3, 31, 22, 30)},
        {"Europe/Berlin", utc(2024, 3, 31, 10), &WindowManager::windowAfterDate,
         utc(2024, 3, 30, 22, 30)},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        auto manager = makeManager();
        const auto found = window(c.windowStart, c.windowStart.addingTimeInterval(3600));
        WindowManagerTestPeer::setPreviousWindows(*manager, {found});
        // From 00:30 EDT on 11 March, going back 24 hours lands at 23:30 EST on the 9th, and the
        // 10th is never looked at. Going forward from 23:30 EST on the 9th would skip it in the
        // same way.
        EXPECT_EQ(((*manager).*c.query)(c.date), found) << c.zone << " " << iso(c.date);
    }
}

// On a day with several windows the first one in the history wins, whatever the time asked: at
// 23:00 on 10 June the answer is the 08:00 window, not the one at 18:00 or the current one at
// 20:00.
TEST_F(WindowManagerTest, DayByDaySearchPrefersTheEarlierWindowAndTheHistory) {
    auto manager = makeManager();
    const auto morning = window(local(2024, 6, 10, 8), local(2024, 6, 10, 9));
    const auto evening = window(local(2024, 6, 10, 18), local(2024, 6, 10, 19));
    const auto current = timed(local(2024, 6, 10, 20), 1);
    const auto later = timed(local(2024, 6, 12, 12), 1);
    manager->updateActiveWindow(current);  // before the history, so it stays
    WindowManagerTestPeer::setPreviousWindows(*manager, {morning, evening});
    EXPECT_EQ(manager->windowOnOrBeforeDate(local(2024, 6, 10, 23)), morning);
    EXPECT_EQ(manager->windowOnOrAfterDate(local(2024, 6, 10, 21)), morning);

    // The current window is searched as well: with no history on 11 or 12 June, the one on the
    // 12th is the first match.
    manager->updateActiveWindow(later);
    EXPECT_EQ(manager->windowOnOrAfterDate(local(2024, 6, 11, 9)), later);
}

// A window's neighbour is the nearest one on another day: from 08:00 on 2 June, the window at
// 18:00 is passed over in favour of 3 June. A null window, or one that is not in the history, has
// no neighbours.
TEST_F(WindowManagerTest, NeighboursPassOverWindowsOfTheirOwnDay) {
    const auto at = [](int day, int hour) {
        return window(local(2024, 6, day, hour), local(2024, 6, day, hour + 1));
    };
    const auto a = at(1, 8), morning = at(2, 8), evening = at(2, 18), third = at(3, 8);
    // Same contents as morning but a separate object, so a lookup that goes by value can confuse
    // the two in the list.
    const auto equalToMorning = morning->copy();
    const auto between = at(2, 12);
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Window>> history;
        std::shared_ptr<Window> of;
        std::shared_ptr<Window> next, prev;
    };
    const Case cases[] = {
        {"middle", {a, morning, third}, morning, third, a},
        {"ends", {a, third}, third, nullptr, a},
        {"first", {a, third}, a, third, nullptr},
        {"not in the list", {a, third}, morning, nullptr, nullptr},
        {"null", {a, third}, nullptr, nullptr, nullptr},
        {"same day skipped", {a, morning, evening, third}, morning, third, a},
        {"same day at the end", {a, morning, evening}, morning, nullptr, a},
        {"an equal window next", {a, morning, equalToMorning}, morning, nullptr, a},
        // Equal windows of one day around a third: finding each by equality went in circles.
        {"equal windows around another",
         {a, morning, between, equalToMorning, third},
         morning,
         third,
         a},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        WindowManagerTestPeer::setPreviousWindows(*manager, c.history);
        EXPECT_EQ(manager->nextWindow(c.of), c.next) << c.name;
        EXPECT_EQ(manager->prevWindow(c.of), c.prev) << c.name;
    }
}

// Given a date, the neighbours go by start time and the comparison is strict: a window that starts
// exactly at the date is neither its next nor its previous one.
TEST_F(WindowManagerTest, WindowsAroundAClosingDate) {
    auto manager = makeManager();
    const auto a = window(utc(2024, 6, 1, 12), utc(2024, 6, 1, 13));
    const auto b = window(utc(2024, 6, 2, 12), utc(2024, 6, 2, 13));
    WindowManagerTestPeer::setPreviousWindows(*manager, {a, b});
    EXPECT_EQ(manager->nextWindow(a->startDate()), b);
    EXPECT_EQ(manager->nextWindow(a->startDate().addingTimeInterval(-1)), a);
    EXPECT_EQ(manager->nextWindow(b->startDate()), nullptr);
    EXPECT_EQ(manager->prevWindow(b->startDate()), a);
    // One second into b, long before its end, b already counts as previous: the start decides.
    EXPECT_EQ(manager->prevWindow(b->startDate().addingTimeInterval(1)), b);
    EXPECT_EQ(manager->prevWindow(a->startDate()), nullptr);
}

// A fast runs from a window's end to the next window's start, or to the reference date if no
// window follows. An open window has none, and the limit of a week is exclusive: 604799 seconds
// are returned, 604800 are not.
TEST_F(WindowManagerTest, FastDurationIsTheGapToTheNextWindow) {
    // 12:00 EDT to 02:00 the next day.
    const Date end = utc(2024, 5, 21, 6);
    struct Case {
        const char* name;
        std::optional<Date> windowEnd;
        std::optional<Date> nextStart;  // none: the reference date is used
        std::optional<double> fast;
    };
    // A next window 1800 seconds before the end yields plus 1800, so the gap loses its sign.
    // Ending the measured window at 02:00 keeps that next one, at 01:30, on a later day than the
    // measured window's start.
    const Case cases[] = {
        {"open window", std::nullopt, end.addingTimeInterval(3600), std::nullopt},
        {"a day", end, end.addingTimeInterval(57600), 57600},
        {"a second under a week", end, end.addingTimeInterval(604799), 604799},
        {"a week", end, end.addingTimeInterval(604800), std::nullopt},
        {"next window starts before the end", end, end.addingTimeInterval(-1800), 1800},
        {"up to the reference date", end, std::nullopt, 3 * 3600},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        const auto measured = window(utc(2024, 5, 20, 16), c.windowEnd);
        std::vector<std::shared_ptr<Window>> history{measured};
        if (c.nextStart)
            history.push_back(window(*c.nextStart, c.nextStart->addingTimeInterval(3600)));
        WindowManagerTestPeer::setPreviousWindows(*manager, history);
        EXPECT_EQ(manager->fastDuration(*measured, end.addingTimeInterval(3 * 3600)), c.fast)
            << c.name;
    }
}

// The result is the larger of 4 hours and the time from the last window's end to the end of the
// day. An end at 18:00 gives 6 hours; one at 21:00 gives 3, raised to 14400 seconds. An open
// window gives 14400 too.
TEST_F(WindowManagerTest, MinimumAllowedFastRunsToTheEndOfTheLastWindowsDay) {
    struct Case {
        const char* zone;
        Date start;
        std::optional<Date> end;
        double minimum;
    };
    // The day's real length counts. In New York a window ending at 00:30 leaves 24.5 hours (88200
    // seconds) of the 25-hour day on 3 November, and 22.5 hours (81000 seconds) of the 23-hour day
    // on 10 March.
    const Case cases[] = {
        {"America/New_York", utc(2024, 6, 1, 16), utc(2024, 6, 1, 22), 6 * 3600},  // 12:00-18:00
        {"America/New_York", utc(2024, 6, 1, 16), utc(2024, 6, 2, 1), 14400},      // ends 21:00
        {"America/New_York", utc(2024, 6, 1, 10), std::nullopt, 14400},  // open from 06:00
        {"America/New_York", utc(2024, 11, 3, 4), utc(2024, 11, 3, 4, 30), 88200},  // 25-hour day
        {"America/New_York", utc(2024, 3, 10, 5), utc(2024, 3, 10, 5, 30), 81000},  // 23-hour day
        {"Europe/Berlin", utc(2024, 10, 27, 11), utc(2024, 10, 27, 17),
         6 * 3600},  // 12:00-18:00 CET
        {"Europe/Berlin", utc(2024, 3, 30, 23), utc(2024, 3, 30, 23, 30), 81000},  // 23-hour day
        // Days that start at 01:00: the fast runs to the next day's own start, 00:00.
        {"America/Santiago", utc(2024, 9, 8, 15), utc(2024, 9, 8, 21), 6 * 3600},
        {"America/Havana", utc(2024, 3, 10, 16), utc(2024, 3, 10, 22), 6 * 3600},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        auto manager = makeManager();
        EXPECT_EQ(manager->minimumAllowedFastDuration(), 14400);
        WindowManagerTestPeer::setPreviousWindows(*manager, {window(c.start, c.end)});
        EXPECT_EQ(manager->minimumAllowedFastDuration(), c.minimum)
            << c.zone << " " << iso(c.start);
    }
}

// The template supplies a local time of day, and its date serves just to read that time: 13:00Z on
// 1 January 2020 is 08:00 EST, so on 4 June 2024 it becomes 08:00 EDT, 12:00Z.
TEST_F(WindowManagerTest, BuiltWindowsGoOnTheFirstFreeDayAtTheTemplatesTime) {
    struct Case {
        const char* zone;
        Date templateDate;
        Date earliest;
        bool seconds;
        std::vector<Date> historyStarts;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // 08:00 asked at 15:00: the next day; with history there, the day after.
        {"America/New_York",
         utc(2020, 1, 1, 13),
         utc(2024, 6, 3, 19),
         false,
         {},
         "2024-06-04T12:00:00Z"},
        {"America/New_York",
         utc(2020, 1, 1, 13),
         utc(2024, 6, 3, 19),
         false,
         {utc(2024, 6, 4, 20)},
         "2024-06-05T12:00:00Z"},
        // Seconds only when asked for.
        {"America/New_York",
         utc(2020, 1, 1, 13, 0, 45),
         utc(2024, 6, 3, 11),
         true,
         {},
         "2024-06-03T12:00:45Z"},
        {"America/New_York",
         utc(2020, 1, 1, 13, 0, 45),
         utc(2024, 6, 3, 11),
         false,
         {},
         "2024-06-03T12:00:00Z"},
        // 02:30 on the day the clock skips it is 03:30 EDT.
        {"America/New_York",
         utc(2020, 1, 1, 7, 30),
         utc(2024, 3, 9, 20),
         false,
         {},
         "2024-03-10T07:30:00Z"},
        // A repeated 02:30 is its first occurrence (CEST).
        {"Europe/Berlin",
         utc(2020, 1, 1, 1, 30),
         utc(2024, 10, 26, 22),
         false,
         {},
         "2024-10-27T00:30:00Z"},
        // Berlin's history on 31 March pushes 08:00 onto 1 April (CEST).
        {"Europe/Berlin",
         utc(2020, 1, 1, 7),
         utc(2024, 3, 30, 12),
         false,
         {utc(2024, 3, 31, 10)},
         "2024-04-01T06:00:00Z"},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        auto manager = makeManager();
        std::vector<std::shared_ptr<Window>> history;
        // An hour of history takes its whole day: a window at 16:00 on 4 June rules out 08:00 that
        // day.
        for (const Date start : c.historyStarts)
            history.push_back(window(start, start.addingTimeInterval(3600)));
        WindowManagerTestPeer::setPreviousWindows(*manager, history);
        const auto built = manager->buildUpcomingWindowOnOrAfter(
            c.templateDate, WindowType::timed(8), c.earliest, c.seconds);
        EXPECT_EQ(iso(built->startDate()), c.expected) << c.zone;
        // The length is elapsed time, not clock time: from 02:30 CEST on 27 October, eight hours
        // end at 09:30 CET.
        EXPECT_EQ(built->endDate(), built->startDate().addingTimeInterval(8 * 3600));
    }
}

TEST_F(WindowManagerTest, BuildingOnTheCurrentWindowsDayOrLater) {
    auto manager = makeManager();  // now: 08:00 EDT on 1 June
    const Date eight = utc(2020, 1, 1, 13);
    // Without a current window the search starts at the date passed. That is exactly 08:00, and
    // 08:00 the same day still qualifies, so the lower bound is inclusive.
    EXPECT_EQ(manager
                  ->buildUpcomingWindowOnOrAfterSameDayAsCurrentWindow(
                      eight, WindowType::flexible(), clock_.now(), false)
                  ->startDate(),
              utc(2024, 6, 1, 12));
    manager->updateActiveWindow(timed(utc(2024, 6, 3, 14), 4));
    // The search now starts on the current window's day. That window begins at 10:00 on 3 June,
    // yet 08:00 the same day is chosen, so it does not count as taking the day.
    const auto built = manager->buildUpcomingWindowOnOrAfterSameDayAsCurrentWindow(
        eight, WindowType::flexible(), clock_.now(), false);
    EXPECT_EQ(built->startDate(), utc(2024, 6, 3, 12));
    EXPECT_EQ(built->endDate(), std::nullopt);
}

// The first candidate is the next such weekday whose 12:00 has not passed, so Monday asked at
// 13:00 waits a week. If history has taken that day, the search goes on day by day, not week by
// week: a taken Monday leads to Tuesday.
TEST_F(WindowManagerTest, WeekdayWindowsGoOnTheNextFreeDayFromThatWeekday) {
    struct Case {
        const char* name;
        DayOfWeek weekday;
        Date earliest;
        std::vector<Date> historyStarts;
        const char* expected;
    };
    // 3 June 2024 is a Monday; the template is 12:00 EDT.
    const Case cases[] = {
        {"Monday asked Monday 13:00",
         DayOfWeek::monday,
         utc(2024, 6, 3, 17),
         {},
         "2024-06-10T16:00:00Z"},
        {"Monday asked Monday 11:00",
         DayOfWeek::monday,
         utc(2024, 6, 3, 15),
         {},
         "2024-06-03T16:00:00Z"},
        {"Monday taken",
         DayOfWeek::monday,
         utc(2024, 6, 3, 15),
         {utc(2024, 6, 3, 12)},
         "2024-06-04T16:00:00Z"},
        {"Wednesday asked Monday",
         DayOfWeek::wednesday,
         utc(2024, 6, 3, 17),
         {},
         "2024-06-05T16:00:00Z"},
        // Asked on Saturday 9 March (EST) for Monday the 11th (EDT): still 12:00.
        {"across the spring change",
         DayOfWeek::monday,
         utc(2024, 3, 9, 15),
         {},
         "2024-03-11T16:00:00Z"},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        std::vector<std::shared_ptr<Window>> history;
        for (const Date start : c.historyStarts)
            history.push_back(window(start, start.addingTimeInterval(3600)));
        WindowManagerTestPeer::setPreviousWindows(*manager, history);
        const auto built =
            manager->buildUpcomingWindow(utc(2020, 1, 1, 17), 8.5, c.weekday, c.earliest);
        EXPECT_EQ(iso(built->startDate()), c.expected) << c.name;
        EXPECT_EQ(built->endDate(), built->startDate().addingTimeInterval(8.5 * 3600)) << c.name;
        EXPECT_EQ(built->noteText(), std::nullopt);
    }
}

// Unlike the builders above, this one does not move on to a free day: the history at 07:00 EDT
// leaves the window on 1 June.
TEST_F(WindowManagerTest, OverlapWindowIsTodayWhateverTheHistory) {
    auto manager = makeManager();
    WindowManagerTestPeer::setPreviousWindows(*manager,
                                              {window(utc(2024, 6, 1, 11), utc(2024, 6, 1, 12))});
    // The template reads 18:15:30 EST in January; the same local time in June is four hours behind
    // UTC, not five.
    const auto built =
        manager->buildOverlapWindow(utc(2020, 1, 1, 23, 15, 30), WindowType::flexible());
    EXPECT_EQ(built->startDate(), utc(2024, 6, 1, 22, 15));  // 18:15 EDT, seconds dropped
    EXPECT_EQ(built->endDate(), std::nullopt);
}

}  // namespace
}  // namespace ostrel
