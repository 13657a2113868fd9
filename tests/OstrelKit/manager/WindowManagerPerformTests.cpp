/*
 * Runs actions on a window manager whose current window lies before, around or after a fixed
 * clock, then checks what was thrown, archived, logged, planned and stored. In the table tests a
 * row gets a new manager, its window is made current, and then the action runs. Actions go through
 * perform, which throws an Action::Error to refuse, or through a direct close, which returns an
 * empty result when there is nothing to end. The event log and user defaults outlast a row, so
 * tests that check them clear or copy them between set-up and action.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/manager/WindowOperationsTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::IsEmpty;
using Action = WindowManager::Action;
using Code = Action::Error::Code;

// The clock reads June 1 08:00 in New York.
std::shared_ptr<Window> currentFor(const std::string& state) {
    // Measured against the 08:00 clock, this window runs from 12:00 to 16:00 and the open one
    // below from 06:00 to 10:00.
    if (state == "upcoming") return timed(local(2024, 6, 1, 12), 4);
    if (state == "open") return timed(local(2024, 6, 1, 6), 4);
    if (state == "open flexible")
        return std::make_shared<Window>(local(2024, 6, 1, 6), WindowType::flexible());
    // Ends exactly at the clock's time, the boundary that the table below expects to count as
    // still open.
    if (state == "ends now") return window(local(2024, 6, 1, 5), local(2024, 6, 1, 8));
    if (state == "ended") return window(local(2024, 6, 1, 4), local(2024, 6, 1, 7));
    // The state "none" ends up here, and so would a misspelt one, which would then be tested as
    // having no window.
    return nullptr;
}

// A name that matches nothing becomes an edit, so a typo in a table row would run another action
// instead of failing here.
Action actionNamed(const std::string& name) {
    if (name == "open") return Action::openEatingWindow(WindowType::flexible());
    if (name == "close") return Action::closeEatingWindow();
    if (name == "close and edit") return Action::closeEatingWindowAndEdit();
    if (name == "discard") return Action::discardEatingWindow();
    return Action::editEatingWindow();
}

TEST_F(WindowManagerTest, PerformChecksTheCurrentWindowFirst) {
    struct Case {
        const char* action;
        const char* state;
        std::optional<Code> refused;
        std::size_t historyAfter;  // windows in the history afterwards (one before)
        const char* currentAfter;  // "nil", "same", "now" or "tomorrow"
    };
    // Closing moves the window into the history, which grows from one to two, while discarding
    // drops it and leaves the history at one. A window ending at the clock's very time is open:
    // opening is refused and closing archives it.
    const Case cases[] = {
        {"open", "none", std::nullopt, 1, "now"},
        {"open", "upcoming", std::nullopt, 1, "now"},
        {"open", "open", Code::windowAlreadyOpen, 1, "same"},
        {"open", "open flexible", Code::windowAlreadyOpen, 1, "same"},
        {"open", "ends now", Code::windowAlreadyOpen, 1, "same"},
        // The ended window is archived first, so the new one moves to the next free day.
        {"open", "ended", std::nullopt, 2, "tomorrow"},
        {"close", "none", Code::windowNotOpen, 1, "nil"},
        {"close", "upcoming", Code::windowNotOpen, 1, "same"},
        {"close", "ended", Code::windowNotOpen, 1, "same"},
        {"close", "open", std::nullopt, 2, "nil"},
        {"close", "open flexible", std::nullopt, 2, "nil"},
        {"close", "ends now", std::nullopt, 2, "nil"},
        {"close and edit", "upcoming", Code::windowNotOpen, 1, "same"},
        {"close and edit", "ended", Code::windowNotOpen, 1, "same"},
        {"close and edit", "open", std::nullopt, 2, "nil"},
        {"discard", "none", Code::windowNotOpen, 1, "nil"},
        {"discard", "upcoming", Code::windowNotOpen, 1, "same"},
        {"discard", "ended", Code::windowNotOpen, 1, "same"},
        {"discard", "open", std::nullopt, 1, "nil"},
        {"edit", "none", std::nullopt, 1, "nil"},
        {"edit", "open", std::nullopt, 1, "same"},
    };
    std::vector<std::string> planned;
    // The planner records into this vector while it lives, so the vector is declared first and
    // outlives it.
    ScopedRecordingPlanner planner(planned);
    for (const auto& c : cases) {
        const std::string what = std::string(c.action) + " / " + c.state;
        auto manager = makeManager();
        WindowManagerTestPeer::setPreviousWindows(
            *manager, {window(local(2024, 5, 30, 12), local(2024, 5, 30, 16))});
        const auto current = currentFor(c.state);
        if (current) manager->updateActiveWindow(current);
        // The dates are copied before the action because the manager works on this same window
        // object. Comparing pointers alone would miss a window that was changed in place.
        const auto start = current ? std::optional(current->startDate()) : std::nullopt;
        const auto end = current ? current->endDate() : std::nullopt;
        // Copied after set-up, with the two records cleared next, so that nothing set-up stored,
        // logged or planned is counted against the action.
        const auto defaults = sharedUserDefaults()->dictionaryRepresentation();
        log_.events.clear();
        planned.clear();

        std::optional<Code> thrown;
        std::optional<WindowManager::ImportResult> result;
        try {
            result = manager->perform(actionNamed(c.action));
        } catch (const Action::Error& error) {
            thrown = error.code();
        }
        EXPECT_EQ(thrown, c.refused) << what;
        EXPECT_EQ(manager->previousWindows().size(), c.historyAfter) << what;
        const std::string after = c.currentAfter;
        if (after == "nil") {
            EXPECT_EQ(manager->currentWindow(), nullptr) << what;
        } else if (after == "same") {
            EXPECT_EQ(manager->currentWindow(), current) << what;
            EXPECT_EQ(current->startDate(), start) << what;
            EXPECT_EQ(current->endDate(), end) << what;
        } else {
            ASSERT_NE(manager->currentWindow(), nullptr) << what;
            // For "tomorrow", the ended window ran from 04:00 to 07:00 on June 1 and takes up that
            // day, so the new one starts on June 2 at 08:00.
            EXPECT_EQ(manager->currentWindow()->startDate(),
                      after == "now" ? clock_.now() : addingDays(clock_.now(), 1))
                << what;
        }
        // A prefix test, so it covers both "close" and "close and edit".
        if (std::string(c.action).rfind("close", 0) == 0 && !thrown) {
            EXPECT_TRUE(result && result->isSuccess()) << what;
        }
        // Refused, or nothing to do: no handler, no planning, nothing stored.
        if (thrown || std::string(c.action) == "edit") {
            EXPECT_THAT(log_.events, IsEmpty()) << what;
            EXPECT_THAT(planned, IsEmpty()) << what;
            EXPECT_EQ(manager->schedule(), nullptr) << what;
            EXPECT_EQ(sharedUserDefaults()->dictionaryRepresentation(), defaults) << what;
        }
    }
}

TEST_F(WindowManagerTest, RefusedActionLeavesTheScheduleAlone) {
    const auto schedule = daily(12, 0, 4);
    const auto override = timed(local(2024, 6, 1, 6), 4);
    schedule->setExplicitOverride(override);
    auto manager = makeManager();
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    // The manager gets a copy, so its current window and the schedule's override are separate
    // objects, and the check below can tell that the original override is still in place.
    manager->updateActiveWindow(override->copy());
    log_.events.clear();
    EXPECT_THROW(manager->perform(Action::openEatingWindow(WindowType::timed(16))), Action::Error);
    EXPECT_EQ(manager->schedule(), schedule);
    EXPECT_EQ(schedule->explicitOverride(), override);
    EXPECT_THAT(log_.events, IsEmpty());
}

TEST_F(WindowManagerTest, PerformedDiscardLogsThroughTheManager) {
    auto manager = makeManager();
    manager->updateActiveWindow(timed(local(2024, 6, 1, 6), 4));
    log_.events.clear();
    manager->perform(Action::discardEatingWindow());
    EXPECT_EQ(log_.events.front(), "log Current window discarded.");
    // Discarding does not archive: the open window leaves no trace in the history.
    EXPECT_THAT(manager->previousWindows(), IsEmpty());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

using namespace manager_testing;
using Action = WindowManager::Action;
using Code = Action::Error::Code;

// A flexible window left open reaches its 20 hours and closes itself there: opening and
// closing archive it with that end, and discarding finds no open window to discard. The
// clock reads June 1 08:00 in New York.
TEST_F(WindowManagerTest, AWindowPastItsTwentyHoursClosedItself) {
    struct Case {
        const char* action;
        int startHour;  // on May 31
        std::optional<Code> refused;
        std::size_t historyAfter;  // one before
    };
    // A start at 06:00 on May 31 reaches twenty hours at 02:00 on June 1, six hours before the
    // clock. A start at 12:00 reaches them at 08:00, exactly the clock's time.
    const Case cases[] = {
        {"close", 6, std::nullopt, 2},
        {"close and edit", 6, std::nullopt, 2},
        {"open", 6, std::nullopt, 2},
        {"discard", 6, Code::windowNotOpen, 1},
        // Exactly at its mark: closed itself too.
        {"close", 12, std::nullopt, 2},
        {"discard", 12, Code::windowNotOpen, 1},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.action) + " from " + std::to_string(c.startHour);
        auto manager = makeManager();
        WindowManagerTestPeer::setPreviousWindows(
            *manager, {window(local(2024, 5, 30, 12), local(2024, 5, 30, 16))});
        const auto flexible =
            std::make_shared<Window>(local(2024, 5, 31, c.startHour), WindowType::flexible());
        manager->updateActiveWindow(flexible);
        std::optional<Code> thrown;
        try {
            const Action action =
                std::string(c.action) == "open"    ? Action::openEatingWindow(WindowType::timed(4))
                : std::string(c.action) == "close" ? Action::closeEatingWindow()
                : std::string(c.action) == "discard" ? Action::discardEatingWindow()
                                                     : Action::closeEatingWindowAndEdit();
            manager->perform(action);
        } catch (const Action::Error& error) {
            thrown = error.code();
        }
        EXPECT_EQ(thrown, c.refused) << what;
        ASSERT_EQ(manager->previousWindows().size(), c.historyAfter) << what;
        if (c.historyAfter == 2) {
            EXPECT_EQ(manager->previousWindows().back(), flexible) << what;
            EXPECT_EQ(flexible->duration(), Window::kMaximumDuration) << what;
        } else {
            // A refused discard changes nothing: the window stays current and its end is still
            // unset, even though it is past its twenty hours.
            EXPECT_EQ(manager->currentWindow(), flexible) << what;
            EXPECT_EQ(flexible->endDate(), std::nullopt) << what;
        }
        if (std::string(c.action) == "open") {
            ASSERT_NE(manager->currentWindow(), nullptr);
            // The archived window began on May 31, so the new one can start on June 1 right away,
            // unlike the "ended" case above, which moves to the next day.
            EXPECT_EQ(manager->currentWindow()->startDate(), clock_.now());
        }
    }
}

// Closing by a direct call: a window that has not started is left as it is (it would end
// before its start), and a late close cannot make a window longer than 20 hours.
TEST_F(WindowManagerTest, ClosingNowEndsOnlyABegunWindowAndAtMostTwentyHoursOn) {
    struct Case {
        Date start;
        std::optional<Date> end;
        Date closedAt;
        std::optional<Date> archivedEnd;  // none: nothing happens
    };
    const Date now = clock_.now();
    // A window starting at the very moment of closing has not begun, so the second row does
    // nothing. In the fourth, 06:00 plus twenty hours gives 02:00 on June 2, which replaces the
    // later closing time. The last row shows that a planned end does not limit a late close: 14:00
    // gives way to the same 02:00 mark.
    const Case cases[] = {
        {local(2024, 6, 1, 12), local(2024, 6, 1, 16), now, std::nullopt},
        {now, std::nullopt, now, std::nullopt},
        {local(2024, 6, 1, 6), std::nullopt, now, now},
        {local(2024, 6, 1, 6), std::nullopt, local(2024, 6, 2, 12), local(2024, 6, 2, 2)},
        {local(2024, 6, 1, 6), local(2024, 6, 1, 14), local(2024, 6, 3, 6), local(2024, 6, 2, 2)},
    };
    for (const auto& c : cases) {
        const std::string what = iso(c.start) + " closed at " + iso(c.closedAt);
        auto manager = makeManager();
        const auto current = window(c.start, c.end);
        manager->updateActiveWindow(current);
        log_.events.clear();
        // The closing time is passed in and may lie days after the clock, which stays at June 1
        // 08:00. Unlike perform, this call reports a window that has not begun with an empty
        // result and does not throw.
        const auto result = manager->closeCurrentEatingWindowNow(c.closedAt);
        if (!c.archivedEnd) {
            EXPECT_EQ(result, std::nullopt) << what;
            EXPECT_EQ(manager->currentWindow(), current) << what;
            EXPECT_EQ(current->endDate(), c.end) << what;
            EXPECT_TRUE(manager->previousWindows().empty()) << what;
            EXPECT_TRUE(log_.events.empty()) << what;
            continue;
        }
        ASSERT_TRUE(result && result->isSuccess()) << what;
        ASSERT_EQ(manager->previousWindows().size(), 1u) << what;
        EXPECT_EQ(manager->previousWindows()[0]->endDate(), c.archivedEnd) << what;
    }
}

}  // namespace
}  // namespace ostrel
