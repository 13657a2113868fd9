/*
 * Checks which status WindowManager::currentStatus reports for a date: eating, fasting or none,
 * with its start and end. The fixture tests place windows through updateActiveWindow or the test
 * peer and plan dates through Setting, then compare the text from describe() with one built from
 * the same iso(). Together they fix an order of precedence: a current window that has started,
 * then the fast after the last history window, then the plan's dates. Settings outlive a single
 * manager, so the looping tests write them again for each case. The last test needs no manager and
 * checks the status values alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManagerStatus.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using Status = WindowManager::Status;
using Mode = Status::Mode;

// "eating <start> - <end>" or "fasting <start> - <end|nil>", or "none".
std::string describe(const std::optional<Status>& status) {
    if (!status) return "none";
    std::string text = status->mode() == Mode::eatingWindow ? "eating " : "fasting ";
    // A missing end prints as "nil", which keeps an open status distinct from no status at all
    // ("none").
    text += iso(status->startTime()) + " - ";
    text += status->endTime() ? iso(*status->endTime()) : "nil";
    return text;
}

class WindowManagerStatusTest : public WindowManagerTest {
  protected:
    // Noon, nine days after the fixture clock's 1 June. The date is passed to currentStatus
    // explicitly, so the clock does not have to move.
    const Date ref_ = local(2024, 6, 10, 12);
};

TEST_F(WindowManagerStatusTest, StartedCurrentWindowIsEating) {
    auto manager = makeManager();
    // One second before the date is already enough: the window runs from 11:59:59 to 19:59:59 and
    // counts as eating at 12:00:00.
    const Date start = ref_.addingTimeInterval(-1);
    manager->updateActiveWindow(timed(start, 8));
    EXPECT_EQ(describe(manager->currentStatus(ref_)),
              "eating " + iso(start) + " - " + iso(start.addingTimeInterval(8 * 3600)));

    manager->updateActiveWindow(window(start, std::nullopt));
    EXPECT_EQ(describe(manager->currentStatus(ref_)), "eating " + iso(start) + " - nil");
}

// Only a window that starts before the date is being eaten in; at the date it is upcoming.
TEST_F(WindowManagerStatusTest, CurrentWindowStartingAtTheDateIsNotEating) {
    auto manager = makeManager();
    // With no history and no plan dates there is nothing to fall back on, so the boundary case
    // shows up as "none".
    manager->updateActiveWindow(timed(ref_, 8));
    EXPECT_EQ(describe(manager->currentStatus(ref_)), "none");
}

TEST_F(WindowManagerStatusTest, FastAfterTheLastHistoryWindow) {
    auto manager = makeManager();
    // The last window ends at 02:00 on 10 June, ten hours before ref_. The fast must start there
    // and not at 18:00 on 8 June, where the older window ends.
    const auto last = window(local(2024, 6, 9, 10), ref_.addingTimeInterval(-10 * 3600));
    WindowManagerTestPeer::setPreviousWindows(
        *manager, {window(local(2024, 6, 8, 10), local(2024, 6, 8, 18)), last});
    EXPECT_EQ(describe(manager->currentStatus(ref_)),
              "fasting " + iso(*last->endDate()) + " - nil");

    // A coming window gives the same fast its end: 02:00 on 10 June to 10:00 on 11 June, 32 hours.
    const auto upcoming = timed(local(2024, 6, 11, 10), 8);
    manager->updateActiveWindow(upcoming);
    EXPECT_EQ(describe(manager->currentStatus(ref_)),
              "fasting " + iso(*last->endDate()) + " - " + iso(upcoming->startDate()));
}

// A last window that tells no fast (open, or seven days or more before the next one) leaves
// the answer to the active plan's dates.
TEST_F(WindowManagerStatusTest, LastWindowWithoutFastLeavesItToThePlan) {
    const Date lastEnd = local(2024, 6, 3, 18);
    struct Case {
        const char* name;
        std::optional<Date> lastEndDate;
        double gapToUpcoming;
        bool fast;
    };
    // 604800 seconds are seven days, and the limit itself no longer counts as a fast. Counted from
    // 18:00 on 3 June, the shorter gap puts the next window at 17:59:59 on 10 June, still after
    // ref_, so it is upcoming and not being eaten in.
    const Case cases[] = {
        {"gap just short of seven days", lastEnd, 604799, true},
        {"gap of seven days", lastEnd, 604800, false},
        {"open last window", std::nullopt, 604799, false},
    };
    for (const auto& c : cases) {
        for (const bool planActivated : {false, true}) {
            // The empty value is written too, because the setting would otherwise carry over from
            // the pass before.
            Setting::activeFastingPlanActivationDate().update(
                planActivated ? std::optional<Date>(local(2024, 6, 9, 8)) : std::nullopt);
            auto manager = makeManager();
            WindowManagerTestPeer::setPreviousWindows(
                *manager, {window(local(2024, 6, 3, 10), c.lastEndDate)});
            // Manual control: revalidation would close the open window at its cap.
            Setting::planControlMode().update(PlanControlMode::manual);
            const Date upcomingStart = lastEnd.addingTimeInterval(c.gapToUpcoming);
            manager->updateActiveWindow(timed(upcomingStart, 8));
            // A fast told by the history wins even when a plan is activated. The plan has only an
            // activation date here, so its fast starts at that date and has no end.
            const std::string expected =
                c.fast          ? "fasting " + iso(lastEnd) + " - " + iso(upcomingStart)
                : planActivated ? "fasting " + iso(local(2024, 6, 9, 8)) + " - nil"
                                : "none";
            EXPECT_EQ(describe(manager->currentStatus(ref_)), expected)
                << c.name << (planActivated ? ", plan activated" : "");
            // Automatic control comes back so that the next pass builds its manager and sets its
            // history under the same conditions as the first.
            Setting::planControlMode().update(PlanControlMode::auto_);
        }
    }
}

TEST_F(WindowManagerStatusTest, PlanDatesOfAnEmptyManager) {
    const Date today20 = local(2024, 6, 10, 20);
    struct Case {
        const char* name;
        std::optional<Date> start;
        std::optional<Date> activation;
        std::string expected;
    };
    // The start is 20:00. An activation at 12:00 lies before it and moves to 12:00 the next day,
    // giving 16 hours; one at 20:00 exactly stays put and gives a fast of no length. The start is
    // reported although it is eight hours after ref_, and without an activation date there is no
    // status.
    const Case cases[] = {
        {"activation before the start moves a day on", today20, local(2024, 6, 10, 12),
         "fasting " + iso(today20) + " - " + iso(local(2024, 6, 11, 12))},
        {"activation a second before the start", today20, today20.addingTimeInterval(-1),
         "fasting " + iso(today20) + " - " + iso(local(2024, 6, 11, 19, 59, 59))},
        {"activation at the start", today20, today20,
         "fasting " + iso(today20) + " - " + iso(today20)},
        {"activation after the start", today20, local(2024, 6, 11, 8),
         "fasting " + iso(today20) + " - " + iso(local(2024, 6, 11, 8))},
        {"activation only", std::nullopt, local(2024, 6, 11, 8),
         "fasting " + iso(local(2024, 6, 11, 8)) + " - nil"},
        {"start only", today20, std::nullopt, "none"},
        {"neither", std::nullopt, std::nullopt, "none"},
    };
    for (const auto& c : cases) {
        Setting::activeFastingPlanStartDate().update(c.start);
        Setting::activeFastingPlanActivationDate().update(c.activation);
        auto manager = makeManager();
        EXPECT_EQ(describe(manager->currentStatus(ref_)), c.expected) << c.name;
    }
}

// A day added across the change to daylight saving time keeps the wall time.
TEST_F(WindowManagerStatusTest, PlanDayAddedInCalendarDays) {
    // In New York the clocks skip from 2:00 to 3:00 on 10 March 2024. Adding 86400 seconds to
    // 12:00 on the 9th would give 13:00 on the 10th.
    Setting::activeFastingPlanStartDate().update(local(2024, 3, 9, 20));
    Setting::activeFastingPlanActivationDate().update(local(2024, 3, 9, 12));
    auto manager = makeManager();
    const auto status = manager->currentStatus(local(2024, 3, 9, 21));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->endTime(), local(2024, 3, 10, 12));
    // From 20:00 to 12:00 is 16 hours by the clock, less the skipped hour.
    EXPECT_EQ(status->knownDuration(), 15 * 3600.0);
}

// The status is taken after revalidation, which archives a window that has ended.
TEST_F(WindowManagerStatusTest, RevalidatesFirst) {
    auto manager = makeManager();
    const auto ended = timed(local(2024, 6, 10, 2), 8);
    manager->updateActiveWindow(ended);
    // updateActiveWindow may log events as well; clearing them here ties the event found below to
    // the currentStatus call.
    log_.events.clear();
    EXPECT_EQ(describe(manager->currentStatus(ref_)),
              "fasting " + iso(*ended->endDate()) + " - nil");
    // The window ran from 02:00 to 10:00. It has left the current slot for the history, which is
    // why the status above is a fast from 10:00.
    EXPECT_EQ(manager->currentWindow(), nullptr);
    ASSERT_EQ(manager->previousWindows().size(), 1u);
    EXPECT_NE(std::find(log_.events.begin(), log_.events.end(),
                        "update scheduleRevalidated " + iso(ref_)),
              log_.events.end());

    // Without revalidation (manual control) an ended current window still counts.
    auto unrevalidated = makeManager();
    // The setting is not put back here, since the fixture's destructor resets the settings.
    Setting::planControlMode().update(PlanControlMode::manual);
    unrevalidated->updateActiveWindow(ended);
    EXPECT_EQ(describe(unrevalidated->currentStatus(ref_)),
              "eating " + iso(ended->startDate()) + " - " + iso(*ended->endDate()));
}

TEST(WindowManagerStatusValue, DurationsAndModes) {
    const Status open(Mode::fasting, Date(1000), std::nullopt);
    EXPECT_EQ(open.knownDuration(), std::nullopt);
    // The duration is simply end minus start, 400 - 1000 = -600, and is not clamped at zero.
    // Callers can therefore get a negative value, while an open status gives no value.
    EXPECT_EQ(Status(Mode::eatingWindow, Date(1000), Date(400)).knownDuration(), -600.0);
    EXPECT_EQ(Status(Mode::eatingWindow, Date(1000), Date(1000)).knownDuration(), 0.0);

    // These limits are in seconds: 7 days and 24 hours for fasting, 20 and 10 hours for eating.
    EXPECT_EQ(Mode(Mode::fasting).maximumPossibleDuration(), 604800);
    EXPECT_EQ(Mode(Mode::fasting).recommendedMaximumDuration(), 86400);
    EXPECT_EQ(Mode(Mode::eatingWindow).maximumPossibleDuration(), 72000);
    EXPECT_EQ(Mode(Mode::eatingWindow).recommendedMaximumDuration(), 36000);
    // The repeated mode must collapse, which needs hashing and equality of Mode to agree.
    const std::unordered_set<Mode> modes{Mode::fasting, Mode::eatingWindow, Mode::fasting};
    EXPECT_EQ(modes.size(), 2u);
}

}  // namespace
}  // namespace ostrel
