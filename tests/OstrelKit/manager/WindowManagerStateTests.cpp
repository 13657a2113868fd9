/*
 * Exercises the state a window manager keeps: its current window, history, schedule and the shared
 * instance. Tests put history and schedule in place through the test peer, then assign a window
 * and compare the resulting state with the events the fixture logged. The central rule is one
 * window per local calendar day: an assigned window that falls on a history day is dropped, and
 * the schedule is asked for a replacement. Because days are local, many cases sit on
 * daylight-saving changes. Tests that install a shared manager clear it again at the end, as it
 * outlives them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/WindowHistoryDuration.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(WindowManagerTest, CurrentWindowObserverTellsEveryAssignmentButNoneToNone) {
    auto manager = makeManager();
    // The new manager has no current window, so this goes from none to none and must stay silent.
    manager->updateActiveWindow(nullptr);
    EXPECT_THAT(log_.events, IsEmpty());

    const auto window = timed(utc(2024, 6, 2, 16), 8);
    manager->updateActiveWindow(window);
    // Assigning the same window again is still told; the observer does not filter out equal
    // values.
    manager->updateActiveWindow(window);
    manager->updateActiveWindow(nullptr);
    EXPECT_THAT(log_.events, ElementsAre("current 2024-06-02T16:00:00Z",
                                         "current 2024-06-02T16:00:00Z", "current nil"));
    EXPECT_EQ(manager->currentWindow(), nullptr);
}

// A date's day is its local calendar date; on 25-hour days that is more than 86,400 s.
TEST(WindowManagerSameDayTest, DatesAreOnTheSameDayWhenTheirLocalDatesAgree) {
    struct Case {
        const char* zone;
        Date a, b;
        bool sameDay;
    };
    const Case cases[] = {
        // Fall back: 00:10 EDT and 23:50 EST of 3 November, 24 h 40 min apart.
        {"America/New_York", utc(2024, 11, 3, 4, 10), utc(2024, 11, 4, 4, 50), true},
        // Exactly 86,400 s apart on that day: 00:30 EDT and 23:30 EST.
        {"America/New_York", utc(2024, 11, 3, 4, 30), utc(2024, 11, 4, 4, 30), true},
        // Spring forward: 00:10 EST and 23:50 EDT of 10 March, 22 h 40 min apart.
        {"America/New_York", utc(2024, 3, 10, 5, 10), utc(2024, 3, 11, 3, 50), true},
        // One second across midnight.
        {"America/New_York", utc(2024, 3, 11, 3, 59, 59), utc(2024, 3, 11, 4), false},
        // 23:30 EST of 3 November and 00:30 of the 4th: an hour apart, two days.
        {"America/New_York", utc(2024, 11, 4, 4, 30), utc(2024, 11, 4, 5, 30), false},
        // Berlin falls back on 27 October: 00:10 CEST and 23:50 CET.
        {"Europe/Berlin", utc(2024, 10, 26, 22, 10), utc(2024, 10, 27, 22, 50), true},
        // and springs forward on 31 March: 00:10 CET and 23:50 CEST.
        {"Europe/Berlin", utc(2024, 3, 30, 23, 10), utc(2024, 3, 31, 21, 50), true},
        {"Europe/Berlin", utc(2024, 3, 31, 21, 59, 59), utc(2024, 3, 31, 22), false},
        // More than a day apart on ordinary days never agree.
        {"Europe/Berlin", utc(2024, 6, 1, 22), utc(2024, 6, 2, 22, 0, 1), false},
    };
    for (const auto& c : cases) {
        // The zone decides which calendar day a moment belongs to, so it has to be in force during
        // both calls below.
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        EXPECT_EQ(WindowManager::isOnSameDay(c.a, c.b), c.sameDay)
            << c.zone << " " << iso(c.a) << " " << iso(c.b);
        // Swapping the dates must not change the answer, so the result cannot depend on which one
        // is earlier.
        EXPECT_EQ(WindowManager::isOnSameDay(c.b, c.a), c.sameDay);
    }
}

TEST_F(WindowManagerTest, TheFallBackDayHoldsOneWindowOnly) {
    // A history window at 00:10 EDT; a window at 23:50 EST of the same 25-hour day is
    // dropped at once, though it starts 24 h 40 min later.
    auto manager = makeManager();
    WindowManagerTestPeer::setPreviousWindows(
        *manager, {window(utc(2024, 11, 3, 4, 10), utc(2024, 11, 3, 5, 10))});
    manager->updateActiveWindow(timed(utc(2024, 11, 4, 4, 50), 1));
    EXPECT_EQ(manager->currentWindow(), nullptr);
    // The assignment itself is told, but the drop that follows adds no "current nil". With no
    // schedule set, nothing takes the window's place.
    EXPECT_THAT(log_.events, ElementsAre("current 2024-11-04T04:50:00Z"));
}

TEST_F(WindowManagerTest, WindowOnAHistoryDayIsDroppedAndTheScheduleAskedFromThatWindowsEnd) {
    struct Case {
        const char* zone;
        // The history window of the day (its end may be absent) and the clashing window.
        Date historyStart;
        std::optional<Date> historyEnd;
        Date clashing;
        // The window the schedule then supplies (daily at 08:00 for 2 h).
        const char* next;
        // The moment the schedule is asked from: the end of the history window, or its start while
        // it is still open, as in the second case with 16:00Z.
        const char* revalidatedUpTo;
    };
    // The supplied window keeps its local hour across the clock change. In the first case 08:00 on
    // 11 March is already EDT, hence 12:00Z; in the second, 08:00 on 4 November is EST, hence
    // 13:00Z.
    const Case cases[] = {
        // New York, the 23-hour day of 10 March: history 12:00-14:00 EDT, clash at 18:00.
        {"America/New_York", utc(2024, 3, 10, 16), utc(2024, 3, 10, 18), utc(2024, 3, 10, 22),
         "2024-03-11T12:00:00Z", "2024-03-10T18:00:00Z"},
        // New York, the 25-hour day of 3 November, an open history window.
        {"America/New_York", utc(2024, 11, 3, 16), std::nullopt, utc(2024, 11, 3, 23),
         "2024-11-04T13:00:00Z", "2024-11-03T16:00:00Z"},
        // Berlin, 31 March (spring) and 27 October (fall).
        {"Europe/Berlin", utc(2024, 3, 31, 10), utc(2024, 3, 31, 12), utc(2024, 3, 31, 16),
         "2024-04-01T06:00:00Z", "2024-03-31T12:00:00Z"},
        {"Europe/Berlin", utc(2024, 10, 27, 11), utc(2024, 10, 27, 13), utc(2024, 10, 27, 17),
         "2024-10-28T07:00:00Z", "2024-10-27T13:00:00Z"},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env{c.zone, "en_US"};
        log_.events.clear();
        auto manager = makeManager();
        WindowManagerTestPeer::setPreviousWindows(*manager, {window(c.historyStart, c.historyEnd)});
        WindowManagerTestPeer::setSchedule(*manager, daily(8, 0, 2));
        // Setting a schedule logs an event of its own, so the log is emptied again to leave only
        // what the assignment causes.
        log_.events.clear();

        manager->updateActiveWindow(timed(c.clashing, 1));
        ASSERT_NE(manager->currentWindow(), nullptr) << c.zone;
        EXPECT_EQ(iso(manager->currentWindow()->startDate()), c.next);
        // The order matters: the clashing window is told first, then its replacement, and the
        // schedule update comes last. No "current nil" appears between the two windows.
        EXPECT_THAT(log_.events,
                    ElementsAre("current " + iso(c.clashing), std::string("current ") + c.next,
                                std::string("update scheduleRevalidated ") + c.revalidatedUpTo))
            << c.zone;
        // The dropped window does not end up in the history.
        EXPECT_EQ(manager->previousWindows().size(), 1u);
    }
}

// The schedule's window of a history day begins after that day's history window ends: asked
// again from that end it offers the same day once more. The search goes on the next day.
TEST_F(WindowManagerTest, ScheduleOfferingTheHistoryDayAgainMovesOnToAFreeDay) {
    for (const char* zone : {"America/New_York", "Europe/Berlin"}) {
        platform::testing::ScopedEnvironment env{zone, "en_US"};
        auto manager = makeManager();
        // History on 9, 10 and 11 March 08:00-12:00 (New York springs forward on the 10th).
        std::vector<std::shared_ptr<Window>> history;
        for (int day = 9; day <= 11; ++day)
            history.push_back(window(local(2024, 3, day, 8), local(2024, 3, day, 12)));
        WindowManagerTestPeer::setPreviousWindows(*manager, history);
        WindowManagerTestPeer::setSchedule(*manager, daily(18, 0, 2));

        // The 18:00 window clashes with the history of 9 March. Asked from 12:00 that day, the
        // schedule offers 18:00 on the 9th again, and the 10th and 11th are taken as well, so the
        // first free day is the 12th.
        manager->updateActiveWindow(timed(local(2024, 3, 9, 18), 2));
        ASSERT_NE(manager->currentWindow(), nullptr) << zone;
        EXPECT_EQ(manager->currentWindow()->startDate(), local(2024, 3, 12, 18)) << zone;
        // Passing over several taken days must not be mistaken for an exhausted schedule, which
        // would be removed as in the next test.
        EXPECT_NE(manager->schedule(), nullptr);
    }
}

TEST_F(WindowManagerTest, ScheduleThatKeepsOfferingAHistoryDayEndsTheChainWithACriticalIssue) {
    // Has to exist before the assignment, because the message is logged while that call runs.
    CapturedSystemLog systemLog;
    auto manager = makeManager();
    const auto historyWindow = window(utc(2024, 6, 1, 12), utc(2024, 6, 1, 14));
    WindowManagerTestPeer::setPreviousWindows(*manager, {historyWindow});
    // The offered window lies on the same local day as the history window, so accepting it is
    // never possible and only a limit on the passes can end the search.
    auto stuck = std::make_shared<StuckSchedule>(timed(utc(2024, 6, 1, 20), 1));
    WindowManagerTestPeer::setSchedule(*manager, stuck);

    manager->updateActiveWindow(timed(utc(2024, 6, 1, 20), 1));
    EXPECT_EQ(manager->currentWindow(), nullptr);
    // The offers stop after a few passes and the schedule counts as exhausted.
    EXPECT_LE(stuck->asked, 12);
    EXPECT_EQ(manager->schedule(), nullptr);
    EXPECT_TRUE(
        systemLog.contains("\U0001F6D1 [CRITICAL ISSUE] The schedule kept offering windows"));
}

TEST_F(WindowManagerTest, ScheduleObserverTellsTheLastHistoryWindowAndTheHandler) {
    auto manager = makeManager();
    auto stuck = std::make_shared<StuckSchedule>(timed(utc(2024, 6, 3, 12), 1));
    WindowManagerTestPeer::setSchedule(*manager, stuck);
    EXPECT_THAT(stuck->previousWindowsTold, IsEmpty());  // no history yet

    const auto first = window(utc(2024, 5, 30, 12), utc(2024, 5, 30, 13));
    const auto last = window(utc(2024, 5, 31, 12), utc(2024, 5, 31, 13));
    WindowManagerTestPeer::setPreviousWindows(*manager, {first, last});
    // Setting the very same schedule object again still runs the observer. Now that there is a
    // history, the schedule is told its last window, not the first.
    WindowManagerTestPeer::setSchedule(*manager, stuck);
    WindowManagerTestPeer::setSchedule(*manager, nullptr);
    // Of the three assignments only the second had both a schedule and a history, so exactly one
    // window was told. The handler event is logged for all three, including the removal.
    ASSERT_EQ(stuck->previousWindowsTold.size(), 1u);
    EXPECT_EQ(stuck->previousWindowsTold[0], last);
    EXPECT_THAT(log_.events, ElementsAre("schedule set", "schedule set", "schedule nil"));
}

TEST_F(WindowManagerTest, HistoryShrinkingByTwoOrMoreLogsTheCallStack) {
    auto manager = makeManager();
    std::vector<std::vector<std::string>> traces;
    manager->logStackTrace = [&](const std::vector<std::string>& symbols) {
        traces.push_back(symbols);
    };
    // Builds windows on consecutive days from 1 May, so a count above 31 would run past the end of
    // the month.
    const auto history = [](int count) {
        std::vector<std::shared_ptr<Window>> windows;
        for (int i = 0; i < count; ++i)
            windows.push_back(window(utc(2024, 5, 1 + i, 12), utc(2024, 5, 1 + i, 13)));
        return windows;
    };
    struct Step {
        int to;
        // The running total of traces after this step, not the number the step itself adds.
        std::size_t traces;
    };
    // From 5: to 4 and to 3 windows; from 3: to 5, then to 5 again, then to 0.
    WindowManagerTestPeer::setPreviousWindows(*manager, history(5));
    // Only the size of the drop counts. Going from 5 to 4 loses one window and logs nothing, from
    // 5 to 3 loses two and logs the first trace, and from 5 to 0 logs the second. Growing or
    // keeping the size adds none.
    for (const Step step :
         {Step{4, 0}, Step{5, 0}, Step{3, 1}, Step{5, 1}, Step{5, 1}, Step{0, 2}}) {
        WindowManagerTestPeer::setPreviousWindows(*manager, history(step.to));
        EXPECT_EQ(traces.size(), step.traces) << "to " << step.to;
        // The new history is taken over in every step, whether or not a trace was logged.
        EXPECT_EQ(manager->previousWindows().size(), static_cast<std::size_t>(step.to));
    }
    // Stops the test here if nothing was logged, since the next line reads the first element.
    ASSERT_FALSE(traces.empty());
    EXPECT_FALSE(traces[0].empty());
}

TEST_F(WindowManagerTest, EmptinessAndAllWindows) {
    auto manager = makeManager();
    EXPECT_TRUE(manager->isEmpty());
    WindowManagerTestPeer::setSchedule(*manager, daily(12, 0, 8));
    // A schedule alone is enough for the manager not to be empty, even with no window at all.
    EXPECT_FALSE(manager->isEmpty());

    const auto history = std::vector{window(utc(2024, 5, 30, 16), utc(2024, 5, 30, 20)),
                                     window(utc(2024, 5, 31, 16), utc(2024, 5, 31, 20))};
    WindowManagerTestPeer::setPreviousWindows(*manager, history);
    EXPECT_EQ(manager->allWindows(), history);
    const auto current = timed(utc(2024, 6, 1, 16), 4);
    manager->updateActiveWindow(current);
    // The history comes first in its own order and the current window follows at the end.
    EXPECT_THAT(manager->allWindows(), ElementsAre(history[0], history[1], current));
    EXPECT_EQ(manager->todayWindow(), current);
    // In UTC this moment shares its date with the second window, so the result shows that the
    // local date decides.
    EXPECT_EQ(manager->windowWithSameDateAs(utc(2024, 5, 31, 3)), history[0]);  // 23:00 on 30 May
    // No date finds no window; it does not fall back to today or to the current window.
    EXPECT_EQ(manager->windowWithSameDateAs(std::nullopt), nullptr);
    EXPECT_EQ(manager->description(), "Deprecated");
}

TEST_F(WindowManagerTest, EqualityComparesStateAndScheduleFamilies) {
    const Date created = clock_.now();
    // A new window is made on every call, so managers that compare equal here do so by content and
    // not by sharing one object.
    const auto templateWindow = [] { return timed(local(2024, 1, 1, 12), 8); };
    // The managers differ only in schedule and creation date. A null schedule is skipped, not
    // assigned, and without a date the common creation date is used.
    const auto make = [&](std::shared_ptr<WindowSchedule> schedule,
                          std::optional<Date> createdAt = {}) {
        auto manager = std::make_shared<WindowManager>(createdAt.value_or(created));
        WindowManagerTestPeer::setPreviousWindows(
            *manager, {window(utc(2024, 5, 31, 16), utc(2024, 5, 31, 20))});
        manager->updateActiveWindow(timed(utc(2024, 6, 1, 16), 8));
        if (schedule) WindowManagerTestPeer::setSchedule(*manager, std::move(schedule));
        return manager;
    };
    const auto repeating =
        make(std::make_shared<RepeatingWindowSchedule>(templateWindow(), local(2024, 1, 1)));
    const auto fastingPlan =
        make(std::make_shared<FastingPlanWindowSchedule>(templateWindow(), local(2024, 1, 1)));
    const auto single = make(std::make_shared<SingleWindowSchedule>(templateWindow()));
    const auto none = make(nullptr);

    // Two different schedule classes with the same template and start compare equal, as both
    // belong to the repeating family. The single window schedule has the same template but is of
    // another family.
    EXPECT_TRUE(repeating->isEqual(*fastingPlan));
    EXPECT_FALSE(repeating->isEqual(*single));
    EXPECT_FALSE(repeating->isEqual(*none));
    // The missing schedule is tried on both sides, so the comparison has to cope with null in the
    // receiver and in the argument.
    EXPECT_FALSE(none->isEqual(*repeating));
    EXPECT_TRUE(none->isEqual(*make(nullptr)));
    // One second in the creation date is enough to make two otherwise equal managers differ.
    EXPECT_FALSE(none->isEqual(*make(nullptr, created.addingTimeInterval(1))));

    // From here one part is taken away at a time, first the history and then the current window,
    // so that each is shown to count by itself.
    auto shorter = make(nullptr);
    WindowManagerTestPeer::setPreviousWindows(*shorter, {});
    EXPECT_FALSE(none->isEqual(*shorter));
    auto noCurrent = make(nullptr);
    noCurrent->updateActiveWindow(nullptr);
    EXPECT_FALSE(none->isEqual(*noCurrent));
}

TEST_F(WindowManagerTest, CurrentPlanIsReadFromTheAppsIntegerKey) {
    const std::string key = "app.Ostrel.user_defaults.key.Vantrel.current_plan";
    auto manager = makeManager();
    // With nothing stored under the key there is no plan, the same answer as for a number that
    // matches none.
    EXPECT_EQ(manager->getCurrentPlan(), std::nullopt);
    struct Case {
        std::int64_t stored;
        std::optional<Plan> plan;
    };
    // The values 0 and 13 lie just outside the accepted numbers and 1 and 12 are the outermost
    // accepted ones. The shifted value needs more than 32 bits and must give no plan either.
    for (const Case c : {Case{0, std::nullopt}, Case{13, std::nullopt}, Case{-1, std::nullopt},
                         Case{std::int64_t{1} << 33, std::nullopt}, Case{1, Plan::manual},
                         Case{7, Plan::fastingGoal}, Case{12, Plan::flexibleAdvanced}}) {
        sharedUserDefaults()->set(platform::PropertyListValue(c.stored), key);
        // The same manager answers differently after each write, so the plan has to be read anew
        // on every call and not remembered.
        EXPECT_EQ(manager->getCurrentPlan(), c.plan) << c.stored;
    }
}

TEST_F(WindowManagerTest, SharedManagerIsMadeOnceAndReplaceable) {
    // Clears what an earlier test may have left, so that the threads have to create the shared
    // manager themselves.
    WindowManager::setShared(nullptr);
    // Holds the threads back until all of them have been started, which makes their first calls
    // overlap as closely as possible.
    std::atomic<bool> go{false};
    std::vector<std::shared_ptr<WindowManager>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            // Each thread writes only its own element, and the vector already has its full size,
            // so the references stay valid and no lock is needed. The elements are read only after
            // the joins.
            slot = WindowManager::shared();
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    for (const auto& manager : seen) EXPECT_EQ(manager, seen[0]);
    EXPECT_TRUE(seen[0]->isEmpty());
    // The manager created on demand takes its creation date from the test clock.
    EXPECT_EQ(seen[0]->dateCreated(), clock_.now());

    auto replacement = makeManager();
    WindowManager::setShared(replacement);
    EXPECT_EQ(WindowManager::shared(), replacement);
    WindowManager::setShared(nullptr);
    EXPECT_NE(WindowManager::shared(), replacement);
    // The check above asked for the shared manager and so created a new one; this removes it
    // again.
    WindowManager::setShared(nullptr);
}

TEST_F(WindowManagerTest, SettingsMeasureFastsWithTheSharedManager) {
    WindowManager::installFastDurationProvider();
    auto manager = makeManager();
    const auto first = window(utc(2024, 5, 30, 16), utc(2024, 5, 30, 22));
    const auto second = window(utc(2024, 5, 31, 14), utc(2024, 5, 31, 20));
    WindowManagerTestPeer::setPreviousWindows(*manager, {first, second});
    // The duration function is given only a mode and a window, so the following window can only
    // come from the shared manager. It must therefore be in place before the first measurement.
    WindowManager::setShared(manager);
    const WindowHistoryDisplayMode fasting(WindowHistoryDisplayMode::fastingDuration);
    // A fast runs from a window's end to the start of the next one: 22:00 on 30 May to 14:00 on 31
    // May is 16 hours.
    EXPECT_EQ(relevantDuration(fasting, *first), 16 * 3600.0);
    // The last window's fast runs up to now.
    EXPECT_EQ(relevantDuration(fasting, *second),
              clock_.now().timeIntervalSince(utc(2024, 5, 31, 20)));
    WindowManager::setShared(nullptr);
}

}  // namespace
}  // namespace ostrel
