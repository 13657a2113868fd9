/*
 * Checks how a window manager takes on a schedule, steps to a window that does not clash with its
 * history, and lets a schedule go. Installing leads into the same step that other tests call
 * directly: days that already have history are passed over and the first free window becomes
 * current. When nothing usable is left, the schedule is set to nil and the plan settings are
 * cleared. The tests follow this in the fixture's ordered event log, where the removal and the
 * step each send a report.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

void setPlanSettings(Date date) {
    Setting::activeFastingPlan().update(FastingPlan::leangainsDiet);
    Setting::activeFastingPlanStartDate().update(date);
    Setting::lastSkipDayDate().update(date);
}

// Looks in the key-value store itself rather than through Setting, so it checks that nothing is
// stored. The keys must match the stored ones exactly, as a misspelt key would also read as
// absent.
void expectPlanSettingsRemoved() {
    const auto& store = *Setting::keyValueStore();
    EXPECT_EQ(store.object("OLOstrelactiveFastingPlan"), std::nullopt);
    EXPECT_EQ(store.object("OLOstrelActiveFastingPlanStartDate"), std::nullopt);
    EXPECT_EQ(store.object("OLOstrelLastSkipDayDate"), std::nullopt);
}

// With no schedule to remove, there is no change to log or report; the plan settings are cleared
// all the same, since they can be present without a schedule.
TEST_F(WindowManagerTest, RemovingAbsentScheduleOnlyClearsThePlanSettings) {
    setPlanSettings(clock_.now());
    auto manager = makeManager();
    manager->setWindowSchedule(nullptr, clock_.now(), true);
    expectPlanSettingsRemoved();
    EXPECT_THAT(log_.events, IsEmpty());
}

// Any history takes the whole day: the 08:00-10:00 windows do not overlap the daily 12:00 one, yet
// rule it out. From 06:00 on 9 March the step passes the 9th, 10th and 11th and settles on 12:00
// EDT on the 12th, 16:00Z.
TEST_F(WindowManagerTest, ConflictFreeStepPassesOverDaysWithHistory) {
    struct Case {
        const char* zone;
        int year, month, firstDay;  // history 08:00-10:00 on this day and the next two
        const char* installed;      // the daily 12:00 window of the fourth day
    };
    const Case cases[] = {
        {"America/New_York", 2024, 3, 9, "2024-03-12T16:00:00Z"},  // springs forward on the 10th
        {"America/New_York", 2024, 11, 2, "2024-11-05T17:00:00Z"},
        {"Europe/Berlin", 2024, 3, 30, "2024-04-02T10:00:00Z"},
        {"Europe/Berlin", 2024, 10, 26, "2024-10-29T11:00:00Z"},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        auto manager = makeManager();
        std::vector<std::shared_ptr<Window>> history;
        for (int i = 0; i < 3; ++i) {
            // Calendar days keep the start at 08:00 local time across the clock change; adding 24
            // hours would drift to 09:00 in spring.
            const Date start = addingDays(local(c.year, c.month, c.firstDay, 8), i);
            history.push_back(window(start, start.addingTimeInterval(7200)));
        }
        WindowManagerTestPeer::setPreviousWindows(*manager, history);
        WindowManagerTestPeer::setSchedule(*manager, daily(12, 0, 8));
        log_.events.clear();

        manager->updateCurrentWindowToNextConflictFreeWindowInSchedule(
            local(c.year, c.month, c.firstDay, 6));
        // The days passed over leave no line in the log. The report carries the start of the
        // window found, not the 06:00 the search began from.
        EXPECT_THAT(
            log_.events,
            ElementsAre("log Current window updated to next conflict-free window in schedule.",
                        std::string("current ") + c.installed,
                        std::string("update eatingWindowSchedule ") + c.installed))
            << c.zone;
        log_.events.clear();
    }
}

// The schedule's one window began a minute before the clock's time, so the step finds nothing to
// install and the schedule is set and removed within one call.
TEST_F(WindowManagerTest, InstallingAScheduleWhoseWindowHasBegunRemovesItAgain) {
    setPlanSettings(clock_.now());
    auto manager = makeManager();
    const auto schedule =
        std::make_shared<SingleWindowSchedule>(timed(clock_.now().addingTimeInterval(-60), 4));
    const Date r = utc(2024, 6, 1, 12, 5);  // later than now, so the two reports differ
    manager->setWindowSchedule(schedule, r, true);

    EXPECT_EQ(manager->schedule(), nullptr);
    EXPECT_EQ(manager->currentWindow(), nullptr);
    expectPlanSettingsRemoved();
    // The removal reports first, dated by the clock; the step that led to it reports after, dated
    // r, as there is no window whose start it could use.
    EXPECT_THAT(
        log_.events,
        ElementsAre("log Setting window schedule to Optional(" + schedule->description() + ")",
                    "schedule set",
                    "log Current window updated to next conflict-free window in schedule.",
                    "log Setting window schedule to nil", "schedule nil",
                    "update eatingWindowSchedule " + iso(clock_.now()),
                    "update eatingWindowSchedule " + iso(r)));
}

TEST_F(WindowManagerTest, NewSchedulesAreActivatedBeforeTheyAreInstalled) {
    for (const bool isNew : {true, false}) {
        auto manager = makeManager();
        auto schedule = std::make_shared<StuckSchedule>(timed(utc(2024, 6, 2, 16), 8));
        std::optional<Date> activeWhenInstalled;
        // Samples activeFrom inside the handler, because the order of activation and installation
        // can no longer be seen once setWindowSchedule has returned.
        manager->windowScheduleUpdateHandler = [&](const std::shared_ptr<WindowSchedule>&) {
            activeWhenInstalled = schedule->activeFrom;
        };
        manager->setWindowSchedule(schedule, clock_.now(), isNew);
        EXPECT_EQ(activeWhenInstalled, isNew ? std::optional(clock_.now()) : std::nullopt);
        EXPECT_EQ(manager->schedule(), schedule);
        ASSERT_NE(manager->currentWindow(), nullptr);
        EXPECT_EQ(manager->currentWindow()->startDate(), utc(2024, 6, 2, 16));
    }
}

// The offered window falls on a day that already has history, and the schedule keeps offering it.
// The step gives up after a limited number of requests, logs a critical message and treats the
// schedule as one with no windows left.
TEST_F(WindowManagerTest, ScheduleThatOnlyOffersHistoryDaysCountsAsExhausted) {
    CapturedSystemLog systemLog;
    auto manager = makeManager();
    WindowManagerTestPeer::setPreviousWindows(*manager,
                                              {window(utc(2024, 6, 1, 12), utc(2024, 6, 1, 13))});
    auto stuck = std::make_shared<StuckSchedule>(timed(utc(2024, 6, 1, 18), 2));
    WindowManagerTestPeer::setSchedule(*manager, stuck);
    log_.events.clear();

    const Date r = clock_.now();
    manager->updateCurrentWindowToNextConflictFreeWindowInSchedule(r);
    EXPECT_EQ(manager->schedule(), nullptr);
    EXPECT_LE(stuck->asked, 12);
    EXPECT_TRUE(
        systemLog.contains("\U0001F6D1 [CRITICAL ISSUE] The schedule kept offering windows"));
    EXPECT_THAT(log_.events,
                ElementsAre("log Current window updated to next conflict-free window in schedule.",
                            "log Setting window schedule to nil", "schedule nil",
                            "update eatingWindowSchedule " + iso(clock_.now()),
                            "update eatingWindowSchedule " + iso(r)));
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

using namespace manager_testing;

// The day's window moved to 14:00 lands on a day with history: the search goes on from that
// day's end, so the next day's 12:00 window is found rather than stepped over.
TEST_F(WindowManagerTest, ConflictFreeStepStartsTheNextDayAtMidnight) {
    auto manager = makeManager();
    WindowManagerTestPeer::setPreviousWindows(
        *manager, {window(local(2024, 6, 1, 8), local(2024, 6, 1, 10))});
    const auto schedule = daily(12, 0, 8);
    schedule->setExplicitOverride(timed(local(2024, 6, 1, 14), 4));
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    // Asked at 13:00, so the 14:00 window is the candidate and is ruled out by the history. A
    // search resumed 24 hours after 14:00 would begin past 12:00 on 2 June and land on the 3rd.
    manager->updateCurrentWindowToNextConflictFreeWindowInSchedule(local(2024, 6, 1, 13));
    ASSERT_NE(manager->currentWindow(), nullptr);
    EXPECT_EQ(iso(manager->currentWindow()->startDate()), "2024-06-02T16:00:00Z");
}

// Where the day with history starts at 01:00, the next day still starts at 00:00: a window
// moved off that day and a window added on it both lead to the next day's 00:30 window.
TEST_F(WindowManagerTest, TheDayAfterADayThatStartsAtOneIsNotSteppedOver) {
    // Counting one day on from a 01:00 start gives 01:00 the next day, already past the 00:30
    // window. In Santiago that would miss 03:30Z on 9 September and find the 10th instead.
    const struct {
        const char* zone;
        Date history;  // 02:00 on the day that starts at 01:00
        Date moved;    // 14:00 that day
        Date next;     // 00:30 the next day
    } cases[] = {
        {"America/Santiago", utc(2024, 9, 8, 5), utc(2024, 9, 8, 17), utc(2024, 9, 9, 3, 30)},
        {"America/Havana", utc(2024, 3, 10, 6), utc(2024, 3, 10, 18), utc(2024, 3, 11, 4, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        const auto withOverride = [&] {
            const auto schedule = daily(0, 30, 4);
            schedule->setExplicitOverride(timed(c.moved, 4));
            return schedule;
        };

        auto searched = makeManager();
        WindowManagerTestPeer::setPreviousWindows(
            *searched, {window(c.history, c.history.addingTimeInterval(7200))});
        WindowManagerTestPeer::setSchedule(*searched, withOverride());
        searched->updateCurrentWindowToNextConflictFreeWindowInSchedule(
            c.moved.addingTimeInterval(-3600));
        ASSERT_NE(searched->currentWindow(), nullptr);
        EXPECT_EQ(iso(searched->currentWindow()->startDate()), iso(c.next));

        auto added = makeManager();
        WindowManagerTestPeer::setSchedule(*added, withOverride());
        added->updateCurrentWindowToNextConflictFreeWindowInSchedule(c.history);
        ASSERT_NE(added->currentWindow(), nullptr);
        // The moved window has to be current before a window is added on its day, or there would
        // be nothing to push off.
        ASSERT_EQ(iso(added->currentWindow()->startDate()), iso(c.moved));
        // The added window runs from 02:00 to 04:00 local time and the date passed is 05:00, so
        // the 14:00 window has not begun when its day becomes taken.
        const auto result = added->addWindow(window(c.history, c.history.addingTimeInterval(7200)),
                                             false, c.history.addingTimeInterval(3 * 3600));
        EXPECT_TRUE(result.isSuccess());
        ASSERT_NE(added->currentWindow(), nullptr);
        EXPECT_EQ(iso(added->currentWindow()->startDate()), iso(c.next));
    }
}

}  // namespace
}  // namespace ostrel
