/*
 * Checks what revalidating the eating window schedule does at a given date: ended windows move to
 * the history, the schedule supplies the next ones, and a schedule with nothing left is removed.
 * The tests put a current window, a history or a schedule in place, call
 * revalidateEatingWindowSchedule, then read the manager's windows and the fixture's ordered event
 * log. Setup can write to that log too, so it is cleared before the call where needed. The
 * catch-up tests run under named time zones, since their cases turn on clock changes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "platform/core/Iso8601.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The test writes the plan number straight into the shared defaults, so this must stay the same
// text as the key the code under test reads; the manual cases differ in nothing else.
constexpr const char* kPlanKey = "app.Ostrel.user_defaults.key.Vantrel.current_plan";

// The same ended window is revalidated under each mode and plan. In manual mode a missing plan and
// plans 2, 10 and 13 leave it current, while 1, 5 and 11 let it be archived; in automatic mode
// neither a missing plan nor plan 2 holds it back.
TEST_F(WindowManagerTest, PlanControlDecidesWhetherRevalidationRuns) {
    struct Case {
        PlanControlMode mode;
        std::optional<int> plan;
        bool runs;
    };
    const Case cases[] = {
        {PlanControlMode::manual, std::nullopt, false},
        {PlanControlMode::manual, 2, false},   // leangains, ready-made
        {PlanControlMode::manual, 10, false},  // omad, ready-made
        {PlanControlMode::manual, 13, false},  // no plan
        {PlanControlMode::manual, 1, true},
        {PlanControlMode::manual, 5, true},
        {PlanControlMode::manual, 11, true},
        {PlanControlMode::auto_, std::nullopt, true},
        {PlanControlMode::auto_, 2, true},
    };
    for (const auto& c : cases) {
        Setting::planControlMode().update(c.mode);
        if (c.plan) {
            sharedUserDefaults()->set(platform::PropertyListValue(*c.plan), kPlanKey);
        } else {
            // Stored defaults outlast a loop pass: without this, the automatic case with no plan
            // would still see the 11 left by the case before it.
            sharedUserDefaults()->removeObject(kPlanKey);
        }
        log_.events.clear();
        auto manager = makeManager();
        manager->updateActiveWindow(window(utc(2024, 5, 31, 12), utc(2024, 5, 31, 20)));
        log_.events.clear();

        manager->revalidateEatingWindowSchedule(clock_.now());
        EXPECT_EQ(manager->previousWindows().size(), c.runs ? 1u : 0u)
            << c.mode.rawValue() << " " << c.plan.value_or(0);
        if (c.runs) {
            // No schedule is installed, so no next window is pushed: the log holds just the
            // clearing and one report, dated with the date passed in.
            EXPECT_THAT(
                log_.events,
                ElementsAre("current nil", "update scheduleRevalidated 2024-06-01T12:00:00Z"));
        } else {
            EXPECT_THAT(log_.events, IsEmpty());
        }
    }
}

// The end itself already counts as reached. A window with no end is over once it has been open for
// 20 hours (72000 seconds) and is then given an end; at 71999 seconds it stays current and open.
TEST_F(WindowManagerTest, AWindowIsArchivedOnceItsEndIsReached) {
    const Date u = clock_.now();
    struct Case {
        const char* name;
        Date start;
        std::optional<Date> end;
        bool archived;
        std::optional<Date> endAfter;
    };
    const Case cases[] = {
        {"ends at u", u.addingTimeInterval(-3600), u, true, u},
        {"ends a second after u", u.addingTimeInterval(-3600), u.addingTimeInterval(1), false,
         u.addingTimeInterval(1)},
        {"open for exactly 20 hours", u.addingTimeInterval(-72000), std::nullopt, true, u},
        {"open a second less", u.addingTimeInterval(-71999), std::nullopt, false, std::nullopt},
        {"open for an hour", u.addingTimeInterval(-3600), std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        const auto current = window(c.start, c.end);
        manager->updateActiveWindow(current);
        log_.events.clear();

        manager->revalidateEatingWindowSchedule(u);
        // Read through the pointer the test kept, so the end has to be written into this very
        // window, not into a copy; the history check below compares pointers too.
        EXPECT_EQ(current->endDate(), c.endAfter) << c.name;
        if (c.archived) {
            EXPECT_THAT(manager->previousWindows(), ElementsAre(current)) << c.name;
            EXPECT_EQ(manager->currentWindow(), nullptr);
            EXPECT_THAT(log_.events,
                        ElementsAre("current nil", "update scheduleRevalidated " + iso(u)));
        } else {
            EXPECT_EQ(manager->currentWindow(), current) << c.name;
            EXPECT_THAT(log_.events, IsEmpty()) << c.name;
        }
    }
}

// One call catches up on several missed days: a window that has ended by upTo goes to the history
// and the schedule supplies the next, until one has not ended. In the first case the windows of 8,
// 9 and 10 March are over by 10:00 EDT on the 11th, so that day's 12:00 window becomes current.
TEST_F(WindowManagerTest, CatchingUpArchivesOneWindowPerDayOldestFirst) {
    struct Case {
        const char* zone;
        Date currentStart;  // the ended window, 8 hours from 12:00 local
        Date upTo;
        std::vector<const char*> history;
        const char* current;
    };
    const std::vector<Case> cases = {
        // New York springs forward on 10 March: 12:00 is 17:00Z before, 16:00Z after.
        {"America/New_York",
         utc(2024, 3, 8, 17),
         utc(2024, 3, 11, 14),
         {"2024-03-08T17:00:00Z", "2024-03-09T17:00:00Z", "2024-03-10T16:00:00Z"},
         "2024-03-11T16:00:00Z"},
        // Today's window has ended at 21:00: tomorrow's becomes current.
        {"America/New_York",
         utc(2024, 3, 8, 17),
         utc(2024, 3, 12, 1),
         {"2024-03-08T17:00:00Z", "2024-03-09T17:00:00Z", "2024-03-10T16:00:00Z",
          "2024-03-11T16:00:00Z"},
         "2024-03-12T16:00:00Z"},
        // and falls back on 3 November.
        {"America/New_York",
         utc(2024, 11, 1, 16),
         utc(2024, 11, 4, 15),
         {"2024-11-01T16:00:00Z", "2024-11-02T16:00:00Z", "2024-11-03T17:00:00Z"},
         "2024-11-04T17:00:00Z"},
        // Berlin: 31 March and 27 October.
        {"Europe/Berlin",
         utc(2024, 3, 29, 11),
         utc(2024, 4, 1, 8),
         {"2024-03-29T11:00:00Z", "2024-03-30T11:00:00Z", "2024-03-31T10:00:00Z"},
         "2024-04-01T10:00:00Z"},
        {"Europe/Berlin",
         utc(2024, 10, 25, 10),
         utc(2024, 10, 28, 9),
         {"2024-10-25T10:00:00Z", "2024-10-26T10:00:00Z", "2024-10-27T11:00:00Z"},
         "2024-10-28T11:00:00Z"},
    };
    for (const auto& c : cases) {
        // Comes before the manager and the daily schedule, so that both are built and used under
        // the case's zone.
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        auto manager = makeManager();
        WindowManagerTestPeer::setSchedule(*manager, daily(12, 0, 8));
        manager->updateActiveWindow(timed(c.currentStart, 8));
        log_.events.clear();

        manager->revalidateEatingWindowSchedule(c.upTo);
        EXPECT_THAT(starts(manager->previousWindows()), ElementsAreArray(c.history))
            << c.zone << " " << iso(c.upTo);
        ASSERT_NE(manager->currentWindow(), nullptr);
        EXPECT_EQ(iso(manager->currentWindow()->startDate()), c.current);

        // Each archived window: the clearing, the log line, the next window; one report.
        std::vector<std::string> expected;
        // Pass i expects history[i] as the successor, and the last pass the window that ends up
        // current. Three archived windows give nine lines, and the single report after the loop
        // makes ten.
        for (std::size_t i = 1; i <= c.history.size(); ++i) {
            expected.push_back("current nil");
            expected.push_back("log Pushing next from schedule:");
            expected.push_back("current " +
                               std::string(i < c.history.size() ? c.history[i] : c.current));
        }
        expected.push_back("update scheduleRevalidated " + iso(c.upTo));
        EXPECT_THAT(log_.events, ElementsAreArray(expected)) << c.zone;
        log_.events.clear();
    }
}

// Windows at 00:30 around a day that starts at 01:00 or at the first of two midnights: the
// search after each archived window starts at the next day's own start, so the window of the
// day after the change (00:30, before 01:00) is not passed over.
TEST_F(WindowManagerTest, CatchingUpAroundMidnightClockChangesKeepsEveryDay) {
    // Where the clock skips 00:30, the window keeps the instant it would have had: in Santiago on
    // 8 September that is 04:30Z, which reads 01:30 local time. Where 00:30 comes twice, the first
    // one is used: in Havana on 3 November that is 04:30Z, not 05:30Z.
    const struct {
        const char* zone;
        std::vector<const char*> starts;  // the day before the change, then four days
        Date upTo;                        // 12:00 two days after the change
    } cases[] = {
        {"America/Santiago",
         {"2024-09-07T04:30:00Z", "2024-09-08T04:30:00Z", "2024-09-09T03:30:00Z",
          "2024-09-10T03:30:00Z", "2024-09-11T03:30:00Z"},
         utc(2024, 9, 10, 15)},
        {"America/Havana",
         {"2024-03-09T05:30:00Z", "2024-03-10T05:30:00Z", "2024-03-11T04:30:00Z",
          "2024-03-12T04:30:00Z", "2024-03-13T04:30:00Z"},
         utc(2024, 3, 12, 16)},
        {"America/Havana",
         {"2024-11-02T04:30:00Z", "2024-11-03T04:30:00Z", "2024-11-04T05:30:00Z",
          "2024-11-05T05:30:00Z", "2024-11-06T05:30:00Z"},
         utc(2024, 11, 5, 17)},
        {"America/Asuncion",
         {"2024-10-05T04:30:00Z", "2024-10-06T04:30:00Z", "2024-10-07T03:30:00Z",
          "2024-10-08T03:30:00Z", "2024-10-09T03:30:00Z"},
         utc(2024, 10, 8, 15)},
        {"Atlantic/Azores",
         {"2024-03-30T01:30:00Z", "2024-03-31T01:30:00Z", "2024-04-01T00:30:00Z",
          "2024-04-02T00:30:00Z", "2024-04-03T00:30:00Z"},
         utc(2024, 4, 2, 12)},
        {"Atlantic/Azores",
         {"2024-10-26T00:30:00Z", "2024-10-27T00:30:00Z", "2024-10-28T01:30:00Z",
          "2024-10-29T01:30:00Z", "2024-10-30T01:30:00Z"},
         utc(2024, 10, 29, 13)},
        {"Asia/Beirut",
         {"2024-03-29T22:30:00Z", "2024-03-30T22:30:00Z", "2024-03-31T21:30:00Z",
          "2024-04-01T21:30:00Z", "2024-04-02T21:30:00Z"},
         utc(2024, 4, 2, 9)},
        {"Africa/Cairo",
         {"2024-04-24T22:30:00Z", "2024-04-25T22:30:00Z", "2024-04-26T21:30:00Z",
          "2024-04-27T21:30:00Z", "2024-04-28T21:30:00Z"},
         utc(2024, 4, 28, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.starts[1]);
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        auto manager = makeManager();
        WindowManagerTestPeer::setSchedule(*manager, daily(0, 30, 4));
        manager->updateActiveWindow(timed(*platform::readIso8601(c.starts.front()), 4));
        manager->revalidateEatingWindowSchedule(c.upTo);
        // upTo is noon on the fourth listed day, past the end of that day's four-hour window, so
        // four starts are archived and the fifth is left for the current window.
        EXPECT_THAT(starts(manager->previousWindows()),
                    ElementsAreArray(c.starts.begin(), c.starts.end() - 1));
        ASSERT_NE(manager->currentWindow(), nullptr);
        EXPECT_EQ(iso(manager->currentWindow()->startDate()), c.starts.back());
        log_.events.clear();
    }
}

// With no current window and a schedule whose one window ended the day before, there is nothing to
// move to, and the plan settings go together with the schedule. They are filled first so that
// their removal shows.
TEST_F(WindowManagerTest, ExhaustedScheduleIsRemovedAndRevalidationReported) {
    Setting::activeFastingPlan().update(FastingPlan::omadDiet);
    Setting::activeFastingPlanStartDate().update(clock_.now());
    Setting::lastSkipDayDate().update(clock_.now());
    auto manager = makeManager();
    WindowManagerTestPeer::setSchedule(
        *manager, std::make_shared<SingleWindowSchedule>(timed(utc(2024, 5, 31, 16), 4)));
    log_.events.clear();

    // Six hours after the fixture's clock, which shows that the removal is reported with the
    // clock's time and the revalidation with the date passed in.
    const Date u = utc(2024, 6, 1, 18);
    manager->revalidateEatingWindowSchedule(u);
    EXPECT_EQ(manager->schedule(), nullptr);
    EXPECT_EQ(manager->currentWindow(), nullptr);
    EXPECT_THAT(log_.events, ElementsAre("log Setting window schedule to nil", "schedule nil",
                                         "update eatingWindowSchedule " + iso(clock_.now()),
                                         "update scheduleRevalidated " + iso(u)));
    EXPECT_EQ(Setting::activeFastingPlan().value(), std::nullopt);
    EXPECT_EQ(Setting::activeFastingPlanStartDate().value(), std::nullopt);
    EXPECT_EQ(Setting::lastSkipDayDate().value(), std::nullopt);
}

// With neither a current window nor a schedule, even the revalidation report that ends the other
// runs is left out.
TEST_F(WindowManagerTest, NothingToRevalidateReportsNothing) {
    auto manager = makeManager();
    manager->revalidateEatingWindowSchedule(clock_.now());
    EXPECT_THAT(log_.events, IsEmpty());
    EXPECT_TRUE(manager->isEmpty());
}

TEST_F(WindowManagerTest, ArchivedWindowsKeepTheHistoryInOrder) {
    // A later window is already in the history (added by hand, say): the archived one goes
    // before it, and everything that reads "the last window" still sees the latest.
    auto manager = makeManager();
    const auto earliest = window(utc(2024, 5, 20, 16), utc(2024, 5, 20, 17));
    const auto latest = window(utc(2024, 5, 25, 16), utc(2024, 5, 25, 22));  // 18:00 EDT
    const auto archived = window(utc(2024, 5, 22, 16), utc(2024, 5, 23, 1));
    manager->updateActiveWindow(archived);
    WindowManagerTestPeer::setPreviousWindows(*manager, {earliest, latest});

    manager->revalidateEatingWindowSchedule(clock_.now());
    EXPECT_THAT(manager->previousWindows(), ElementsAre(earliest, archived, latest));
    // The latest window ends at 18:00, 6 hours before midnight. Had the archived window been
    // appended last, its 21:00 end would leave 3 hours, raised to the 4-hour minimum, and the
    // result would be 14400.
    EXPECT_EQ(manager->minimumAllowedFastDuration(), 6 * 3600.0);

    // A window with the start of one already there goes after it.
    const auto sameStart = window(utc(2024, 5, 20, 16), utc(2024, 5, 20, 18));
    auto other = makeManager();
    other->updateActiveWindow(sameStart);
    WindowManagerTestPeer::setPreviousWindows(*other, {earliest, latest});
    other->revalidateEatingWindowSchedule(clock_.now());
    EXPECT_THAT(other->previousWindows(), ElementsAre(earliest, sameStart, latest));
}

}  // namespace
}  // namespace ostrel
