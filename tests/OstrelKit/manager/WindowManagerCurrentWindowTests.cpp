/*
 * Checks what a manager of eating windows does when its current window is closed, discarded,
 * opened, replaced, forced or recalculated. The tests build a manager with a chosen history,
 * schedule and current window, make a call with an explicit date or the test clock, and compare
 * the state that results. A shared event log records log lines, changes of the current window,
 * reports to the update handler and, with a recording planner, planning calls, so the order of
 * side effects is tested too. Building a manager empties that log, so its events must be read
 * before the next one is built.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowOperationsTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// June 1 2024 in New York; the clock reads 08:00 there.
class WindowManagerCurrentWindowTest : public WindowManagerTest {
  protected:
    // Installs history, schedule and current window in that order. A null schedule or window is
    // skipped, which leaves that part as makeManager made it.
    std::shared_ptr<WindowManager> managerWith(std::shared_ptr<WindowSchedule> schedule,
                                               std::shared_ptr<Window> current,
                                               std::vector<std::shared_ptr<Window>> history = {}) {
        auto manager = makeManager();
        WindowManagerTestPeer::setPreviousWindows(*manager, std::move(history));
        if (schedule) WindowManagerTestPeer::setSchedule(*manager, std::move(schedule));
        if (current) manager->updateActiveWindow(std::move(current));
        // Setting up can itself write events. Dropping them lets a test compare the whole log with
        // what its own call produced.
        log_.events.clear();
        return manager;
    }
    // A null window and one without an end pass. Equal start and end pass too, so only an end
    // before the start fails.
    static void expectNoNegativeLength(const std::shared_ptr<Window>& window) {
        if (window && window->endDate()) {
            EXPECT_LE(window->startDate(), *window->endDate());
        }
    }
};

TEST_F(WindowManagerCurrentWindowTest, NothingToCloseOrDiscard) {
    auto manager = managerWith(nullptr, nullptr);
    EXPECT_EQ(manager->closeCurrentEatingWindowNow(clock_.now()), std::nullopt);
    EXPECT_THAT(log_.events, IsEmpty());
    // Discarding differs from closing here: it writes its log line even with nothing to discard,
    // but neither changes the current window nor reports an update.
    manager->discardCurrentEatingWindow(clock_.now());
    EXPECT_THAT(log_.events, ElementsAre("log Current window discarded."));
}

TEST_F(WindowManagerCurrentWindowTest, CloseWithoutScheduleArchivesAndReportsOnce) {
    const auto open = timed(local(2024, 6, 1, 6), 8);
    auto manager = managerWith(nullptr, open);
    const Date r = local(2024, 6, 1, 9);
    const auto result = manager->closeCurrentEatingWindowNow(r);
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->description(), "success");
    // The logged text is that of the window with its planned end, 06:00 plus 8 hours. An equal
    // window supplies it, because open itself ends at 09:00 once the call returns.
    const std::string description =
        window(local(2024, 6, 1, 6), local(2024, 6, 1, 14))->description();
    // The window enters the history before the current one is cleared, and the single report comes
    // last, when both changes are done.
    EXPECT_THAT(log_.events, ElementsAre("log Current window (" + description + ") closed now.",
                                         "log Added historical eating window: " + description,
                                         "current nil", "update eatingWindowSchedule " + iso(r)));
    ASSERT_EQ(manager->previousWindows().size(), 1u);
    EXPECT_EQ(manager->previousWindows()[0], open);
    EXPECT_EQ(open->endDate(), r);
    EXPECT_EQ(manager->currentWindow(), nullptr);
}

TEST_F(WindowManagerCurrentWindowTest, CloseTheLastWindowOfASingleScheduleRemovesIt) {
    Setting::activeFastingPlan().update(FastingPlan::omadDiet);
    const auto open = timed(local(2024, 6, 1, 6), 8);
    auto manager = managerWith(std::make_shared<SingleWindowSchedule>(open->copy()), open);
    const Date r = local(2024, 6, 1, 9);
    manager->closeCurrentEatingWindowNow(r);

    EXPECT_EQ(manager->schedule(), nullptr);
    EXPECT_EQ(Setting::keyValueStore()->object("OLOstrelactiveFastingPlan"), std::nullopt);
    std::vector<std::string> updates;
    // rfind with position 0 matches only at the start of the string, so this keeps the reports and
    // leaves out log lines and changes of the current window.
    for (const auto& event : log_.events)
        if (event.rfind("update ", 0) == 0) updates.push_back(event);
    // Two reports are expected where closing without a schedule gives one. The first carries the
    // clock's time, 08:00, and the second the date passed in, 09:00.
    EXPECT_THAT(updates, ElementsAre("update eatingWindowSchedule " + iso(clock_.now()),
                                     "update eatingWindowSchedule " + iso(r)));
}

// The closed window counts as June 1's window, although the schedule's template for that day
// starts at 12:00, after the close at 09:00. The next window is therefore on June 2.
TEST_F(WindowManagerCurrentWindowTest, CloseWithADailyScheduleInstallsTomorrowsWindow) {
    const auto schedule = daily(12, 0, 8);
    const auto open = timed(local(2024, 6, 1, 6), 8);
    auto manager = managerWith(schedule, open);
    const Date r = local(2024, 6, 1, 9);
    // Read before the call, since closing changes the end of this same object.
    const std::string description = open->description();
    manager->closeCurrentEatingWindowNow(r);
    // With a following window installed, the report carries that window's start; the tests that
    // end without one expect the closing date instead.
    const std::string next = iso(local(2024, 6, 2, 12));
    EXPECT_THAT(log_.events,
                ElementsAre("log Current window (" + description + ") closed now.",
                            "log Added historical eating window: " + description, "current nil",
                            "log Current window updated to next conflict-free window in schedule.",
                            "current " + next, "update eatingWindowSchedule " + next));
    ASSERT_NE(manager->currentWindow(), nullptr);
    EXPECT_EQ(manager->currentWindow()->startDate(), local(2024, 6, 2, 12));
    EXPECT_EQ(manager->previousWindows().size(), 1u);
    // The ended window is the day's window: it hides the 12:00 template.
    ASSERT_NE(schedule->explicitOverride(), nullptr);
    EXPECT_EQ(schedule->explicitOverride()->endDate(), r);
}

// The day before ran to 01:00; a window opened at 00:30 may not enter the history.
TEST_F(WindowManagerCurrentWindowTest, ClosedWindowInConflictIsDroppedVisiblyAndFreesTheDay) {
    CapturedSystemLog systemLog;
    // Yesterday's window ends at 01:00 and the open one starts at 00:30 in the same night, so they
    // overlap by half an hour although they start on different days.
    const auto yesterday = window(local(2024, 6, 1, 18), local(2024, 6, 2, 1));
    const auto open = timed(local(2024, 6, 2, 0, 30), 8);
    const auto schedule = daily(12, 0, 8);
    auto manager = managerWith(schedule, open, {yesterday});
    const Date r = local(2024, 6, 2, 9);
    const std::string description = open->description();

    const auto result = manager->closeCurrentEatingWindowNow(r);
    // The result has a value but is a failure: nullopt stands for no window to close, a failure
    // for a window that was closed but could not be archived.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->isSuccess());
    EXPECT_EQ(result->conflictingWindow(), yesterday);
    EXPECT_EQ(open->endDate(), r);
    EXPECT_THAT(manager->previousWindows(), ElementsAre(yesterday));
    EXPECT_TRUE(systemLog.contains(std::string("[CRITICAL ISSUE] ") +
                                   WindowManager::kDroppedWindowMessage + description + " (" +
                                   open->startDate().description() + " to " + r.description() +
                                   "), in conflict with " + yesterday->description() + "."));
    // Not the day's window: today's 12:00 window of the schedule follows.
    ASSERT_NE(manager->currentWindow(), nullptr);
    // An archived window takes up its day, as in the daily test above. A dropped one does not, so
    // 12:00 on the very day of the close is still offered.
    EXPECT_EQ(manager->currentWindow()->startDate(), local(2024, 6, 2, 12));
    EXPECT_EQ(schedule->explicitOverride(), nullptr);
}

// The window must leave the manager without entering the history. The rows differ in whether it
// has begun and in the schedule behind it.
TEST_F(WindowManagerCurrentWindowTest, DiscardCases) {
    struct Case {
        const char* what;
        const char* schedule;  // "none", "daily", "single"
        double startHour;      // the current window's start on June 1; the discard is at 09:00
        std::optional<double> nextStartDay;  // the day of June of the next window; none: no window
        bool scheduleKept;
    };
    // A start at 6 gives 06:00 to 10:00, which is open at 09:00; a start at 12 is still upcoming.
    // In both daily rows the 12:00 template of June 1 is passed over and June 2 follows. A single
    // schedule has no other window, so it goes with the one discarded.
    const Case cases[] = {
        {"open, daily: the day's template is hidden", "daily", 6, 2, true},
        {"upcoming, daily: removed, the schedule goes on the next day", "daily", 12, 2, true},
        {"upcoming, no schedule: removed", "none", 12, std::nullopt, false},
        {"upcoming, single: removed with its schedule", "single", 12, std::nullopt, false},
    };
    const Date r = local(2024, 6, 1, 9);
    for (const auto& c : cases) {
        const auto current = timed(local(2024, 6, 1, static_cast<int>(c.startHour)), 4);
        std::shared_ptr<WindowSchedule> schedule;
        if (std::string(c.schedule) == "daily") {
            auto repeating = daily(12, 0, 4);
            repeating->setExplicitOverride(current->copy());
            schedule = repeating;
        } else if (std::string(c.schedule) == "single") {
            schedule = std::make_shared<SingleWindowSchedule>(current->copy());
        }
        auto manager = managerWith(schedule, current);
        manager->discardCurrentEatingWindow(r);

        EXPECT_THAT(manager->previousWindows(), IsEmpty()) << c.what;
        // Ending an upcoming window at the time of the discard would give 12:00 to 09:00, an end
        // before its start. The window handed in, the one that follows and the schedule's override
        // are each checked against that.
        expectNoNegativeLength(current);
        expectNoNegativeLength(manager->currentWindow());
        if (auto repeating = std::dynamic_pointer_cast<RepeatingWindowSchedule>(schedule))
            expectNoNegativeLength(repeating->explicitOverride());
        if (c.nextStartDay) {
            ASSERT_NE(manager->currentWindow(), nullptr) << c.what;
            EXPECT_EQ(manager->currentWindow()->startDate(),
                      local(2024, 6, static_cast<int>(*c.nextStartDay), 12))
                << c.what;
        } else {
            EXPECT_EQ(manager->currentWindow(), nullptr) << c.what;
        }
        EXPECT_EQ(manager->schedule() != nullptr, c.scheduleKept) << c.what;
        EXPECT_EQ(log_.events.front(), "log Current window discarded.") << c.what;
        EXPECT_EQ(log_.events.back().rfind("update eatingWindowSchedule", 0), 0u) << c.what;
    }
}

TEST_F(WindowManagerCurrentWindowTest, OpenCases) {
    struct Case {
        const char* what;
        bool dailySchedule;
        Date given;    // the start of the window handed in (4 hours)
        bool seconds;  // includeSecondsComponent
        Date r;
        Date installed;
        bool planned;  // re-planned at once, without a schedule
    };
    // The second row loses its 42 seconds. In the fourth, May 31 and June 1 both hold history, so
    // the window moves on two days to June 2 and keeps its hour, 10:00. In the last, the window
    // handed in at 08:30 is used and not the schedule's own 12:00.
    const Case cases[] = {
        {"started, no schedule", false, local(2024, 6, 1, 8, 15, 42), true, local(2024, 6, 1, 9),
         local(2024, 6, 1, 8, 15, 42), true},
        {"seconds dropped", false, local(2024, 6, 1, 8, 15, 42), false, local(2024, 6, 1, 9),
         local(2024, 6, 1, 8, 15), true},
        {"later today, no schedule", false, local(2024, 6, 1, 15), true, local(2024, 6, 1, 9),
         local(2024, 6, 1, 15), false},
        {"day with history: next free day", false, local(2024, 5, 31, 10), true,
         local(2024, 5, 31, 11), local(2024, 6, 2, 10), false},
        {"with a schedule: its next window", true, local(2024, 6, 1, 8, 30), true,
         local(2024, 6, 1, 9), local(2024, 6, 1, 8, 30), false},
    };
    for (const auto& c : cases) {
        // History on May 31 and June 1 for the third case, May 30 for the others.
        const bool blocked = c.installed == local(2024, 6, 2, 10);
        std::vector<std::shared_ptr<Window>> history = {
            window(local(2024, 5, 30, 6), local(2024, 5, 30, 7))};
        if (blocked) {
            history = {window(local(2024, 5, 31, 6), local(2024, 5, 31, 7)),
                       window(local(2024, 6, 1, 6), local(2024, 6, 1, 7))};
        }
        auto manager = managerWith(c.dailySchedule ? daily(12, 0, 4) : nullptr, nullptr, history);
        // The planner writes into the same vector as the other recorders, so planning calls and
        // reports form one sequence whose order can be checked.
        ScopedRecordingPlanner planner(log_.events);
        const auto given = withNote(timed(c.given, 4), "note");
        std::vector<std::optional<std::string>> notesAtReport;
        // Keeps the recording handler before it is replaced. The new one samples the notes first
        // and then passes the report on, so the log stays complete.
        auto record = manager->updateHandler;
        manager->updateHandler = [&](const WindowManager::Domain& domain, Date date) {
            notesAtReport.push_back(manager->currentWindow() ? manager->currentWindow()->noteText()
                                                             : std::nullopt);
            record(domain, date);
        };

        EXPECT_EQ(manager->updateCurrentEatingWindow(given, c.r, c.seconds), std::nullopt);
        const auto current = manager->currentWindow();
        ASSERT_NE(current, nullptr) << c.what;
        // The manager installs a window of its own, not the object handed in, so the text and id
        // of the notes have to be carried over.
        EXPECT_NE(current, given) << c.what;
        EXPECT_EQ(current->startDate(), c.installed) << c.what;
        // The end moves with the start and the length stays: without its seconds, 08:15:42 to
        // 12:15:42 becomes 08:15:00 to 12:15:00.
        EXPECT_EQ(current->endDate(), c.installed.addingTimeInterval(4 * 3600)) << c.what;
        EXPECT_EQ(current->noteText(), "note") << c.what;
        EXPECT_EQ(current->noteId(), "id-note") << c.what;
        for (const auto& notes : notesAtReport) {
            EXPECT_EQ(notes, "note") << c.what;
        }
        if (c.planned) {
            EXPECT_EQ(manager->schedule(), nullptr) << c.what;
            // Old plans are cancelled before the new one is made, and the report follows both. It
            // carries the reference date, while the plan carries the window's start.
            EXPECT_THAT(std::vector<std::string>(log_.events.end() - 3, log_.events.end()),
                        ElementsAre("cancel all", "plan " + iso(c.installed),
                                    "update eatingWindowSchedule " + iso(c.r)))
                << c.what;
        } else {
            // A schedule is in place after these rows, also after the two that began without one,
            // and existing plans are not cancelled.
            EXPECT_NE(manager->schedule(), nullptr) << c.what;
            for (const auto& event : log_.events) {
                EXPECT_NE(event, "cancel all") << c.what;
            }
        }
    }
}

// Revalidation switched off (manual control without a custom plan) keeps an ended window
// current; opening the next one must not lose it.
TEST_F(WindowManagerCurrentWindowTest, OpeningOverAnEndedWindowArchivesItFirst) {
    Setting::planControlMode().update(PlanControlMode::manual);
    const auto ended = window(local(2024, 5, 31, 12), local(2024, 5, 31, 20));
    auto manager = managerWith(nullptr, ended);
    const Date r = local(2024, 6, 1, 9);
    const auto result = manager->updateCurrentEatingWindow(
        std::make_shared<Window>(r, WindowType::flexible()), r, true);
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_THAT(manager->previousWindows(), ElementsAre(ended));
    // An end already in the past is kept. Moving it to the opening date would stretch the window
    // from 8 hours to 21.
    EXPECT_EQ(ended->endDate(), local(2024, 5, 31, 20));
    ASSERT_NE(manager->currentWindow(), nullptr);
    EXPECT_EQ(manager->currentWindow()->startDate(), r);
}

TEST_F(WindowManagerCurrentWindowTest, OpenUpcomingNowCarriesTheNotes) {
    // Planned for 12:00 to 18:00 and opened at 09:00, it keeps its 6 hours and runs to 15:00.
    const auto upcoming = withNote(timed(local(2024, 6, 1, 12), 6), "plan");
    const auto schedule = daily(12, 0, 6);
    auto manager = managerWith(schedule, upcoming);
    const Date r = local(2024, 6, 1, 9);
    manager->openUpcomingEatingWindowNow(r);
    const auto current = manager->currentWindow();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->startDate(), r);
    EXPECT_EQ(current->endDate(), r.addingTimeInterval(6 * 3600));
    EXPECT_EQ(current->noteText(), "plan");
    EXPECT_EQ(current->noteId(), "id-plan");
    EXPECT_EQ(schedule->explicitOverride(), current);
    EXPECT_THAT(log_.events,
                ElementsAre("log Upcoming window (" + upcoming->description() + ") opened now.",
                            "current " + iso(r), "update eatingWindowSchedule " + iso(r)));

    // Started already, or no schedule: nothing.
    log_.events.clear();
    manager->openUpcomingEatingWindowNow(r.addingTimeInterval(60));
    auto unscheduled = managerWith(nullptr, timed(local(2024, 6, 1, 12), 6));
    unscheduled->openUpcomingEatingWindowNow(r);
    EXPECT_THAT(log_.events, IsEmpty());
}

// Forcing a window drops the override of a daily or fasting plan schedule, while one built from
// weekday templates keeps it.
TEST_F(WindowManagerCurrentWindowTest, ForceUpdateClearsTheOverrideOfDailyAndPlanSchedules) {
    struct Case {
        const char* what;
        std::shared_ptr<RepeatingWindowSchedule> schedule;
        bool overrideKept;
    };
    WeekdayTemplates week = {{DayOfWeek::monday, timed(local(2024, 6, 3, 12), 6)}};
    const Case cases[] = {
        {"daily", daily(12, 0, 6), false},
        {"fasting plan",
         std::make_shared<FastingPlanWindowSchedule>(timed(local(2020, 1, 1, 12), 6),
                                                     local(2020, 1, 1)),
         false},
        {"weekly", std::make_shared<RepeatingWindowSchedule>(week, local(2020, 1, 1)), true},
    };
    for (const auto& c : cases) {
        // The override is for June 4 and the forced window for June 1, so clearing it does not
        // depend on the two sharing a day.
        c.schedule->setExplicitOverride(timed(local(2024, 6, 4, 12), 6));
        auto manager = managerWith(c.schedule, nullptr);
        const auto forced = withNote(timed(local(2024, 6, 1, 7), 3), "forced");
        manager->forceUpdateCurrentEatingWindow(forced);
        // The very object handed in is installed, unlike in updateCurrentEatingWindow, so later
        // changes by the caller reach the current window.
        EXPECT_EQ(manager->currentWindow(), forced) << c.what;
        EXPECT_EQ(c.schedule->explicitOverride() != nullptr, c.overrideKept) << c.what;
        // No date is passed in, so the report carries the clock's time, and it has a domain of its
        // own instead of eatingWindowSchedule.
        EXPECT_THAT(log_.events,
                    ElementsAre("current " + iso(forced->startDate()),
                                "update forceCurrentWindowUpdate " + iso(clock_.now())))
            << c.what;
    }
}

TEST_F(WindowManagerCurrentWindowTest, ReplacingTheUpcomingWindowMakesItTheSchedulesNext) {
    const auto schedule = daily(12, 0, 6);
    auto manager = managerWith(schedule, timed(local(2024, 6, 1, 12), 6));
    const auto replacement = timed(local(2024, 6, 1, 15), 2);
    manager->updateUpcomingWindow(replacement, local(2024, 6, 1, 9));
    ASSERT_NE(manager->currentWindow(), nullptr);
    EXPECT_TRUE(manager->currentWindow()->isEqual(*replacement));
    EXPECT_NE(manager->currentWindow(), replacement);
    ASSERT_NE(schedule->explicitOverride(), nullptr);
    EXPECT_TRUE(schedule->explicitOverride()->isEqual(*replacement));
    EXPECT_EQ(log_.events.front(),
              "log Upcoming window updated to " + replacement->description() + ".");

    // Without a schedule the window gets one of its own.
    auto lone = managerWith(nullptr, nullptr);
    lone->updateUpcomingWindow(replacement, local(2024, 6, 1, 9));
    EXPECT_NE(std::dynamic_pointer_cast<SingleWindowSchedule>(lone->schedule()), nullptr);
    EXPECT_TRUE(lone->currentWindow()->isEqual(*replacement));
}

TEST_F(WindowManagerCurrentWindowTest, RecalculateActsOnlyForPlanAndGoalSchedules) {
    WeekdayTemplates week = {{DayOfWeek::monday, timed(local(2024, 6, 3, 12), 6)}};
    const std::shared_ptr<WindowSchedule> untouched[] = {
        std::make_shared<SingleWindowSchedule>(timed(local(2024, 6, 1, 12), 6)), daily(12, 0, 6),
        std::make_shared<RepeatingWindowSchedule>(week, local(2020, 1, 1))};
    for (const auto& schedule : untouched) {
        // Starts at 10:00 where the schedules have 12:00, so a window recalculated by mistake
        // would show as a different one.
        const auto upcoming = timed(local(2024, 6, 1, 10), 6);
        auto manager = managerWith(schedule, upcoming);
        manager->recalculateUpcomingWindow(local(2024, 6, 1, 9));
        EXPECT_EQ(manager->currentWindow(), upcoming) << schedule->description();
        EXPECT_THAT(log_.events, IsEmpty()) << schedule->description();
    }
}

TEST_F(WindowManagerCurrentWindowTest, RecalculateCarriesTheNotesBeforeReporting) {
    const auto plan = std::make_shared<FastingPlanWindowSchedule>(timed(local(2020, 1, 1, 12), 6),
                                                                  local(2020, 1, 1));
    // The upcoming window stands at 10:00 and the plan at 12:00, so recalculating at 09:00
    // replaces it, and the replacement has to take over the note.
    const auto upcoming = withNote(timed(local(2024, 6, 1, 10), 6), "moved");
    auto manager = managerWith(plan, upcoming);
    std::vector<std::optional<std::string>> notesAtReport;
    // Takes the place of the recording handler and samples the notes at the moment of each report,
    // so notes added only afterwards would show as missing.
    manager->updateHandler = [&](const WindowManager::Domain&, Date) {
        notesAtReport.push_back(manager->currentWindow() ? manager->currentWindow()->noteText()
                                                         : std::nullopt);
    };
    manager->recalculateUpcomingWindow(local(2024, 6, 1, 9));
    ASSERT_NE(manager->currentWindow(), nullptr);
    EXPECT_EQ(manager->currentWindow()->startDate(), local(2024, 6, 1, 12));
    EXPECT_EQ(manager->currentWindow()->noteText(), "moved");
    // Without a report the loop below would pass without checking anything.
    ASSERT_FALSE(notesAtReport.empty());
    for (const auto& notes : notesAtReport) {
        EXPECT_EQ(notes, "moved");
    }
}

// Manual control with a ready-made plan switches revalidation off, so clearing the window
// would leave none.
TEST_F(WindowManagerCurrentWindowTest, RecalculateKeepsTheWindowWhileRevalidationIsOff) {
    Setting::planControlMode().update(PlanControlMode::manual);
    sharedUserDefaults()->set(platform::PropertyListValue(std::int64_t{2}),  // leangains
                              "app.Ostrel.user_defaults.key.Vantrel.current_plan");
    ASSERT_EQ(makeManager()->getCurrentPlan(), Plan::leangains);
    const auto plan = std::make_shared<FastingPlanWindowSchedule>(timed(local(2020, 1, 1, 12), 6),
                                                                  local(2020, 1, 1));
    // Windows and dates are those of the test above, where the window moves to 12:00. Here it must
    // stay at 10:00, so the control mode and the stored plan make the difference.
    const auto upcoming = timed(local(2024, 6, 1, 10), 6);
    auto manager = managerWith(plan, upcoming);
    manager->recalculateUpcomingWindow(local(2024, 6, 1, 9));
    EXPECT_EQ(manager->currentWindow(), upcoming);
    EXPECT_THAT(log_.events, IsEmpty());
}

}  // namespace
}  // namespace ostrel
