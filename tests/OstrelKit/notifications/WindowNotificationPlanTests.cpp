/*
 * Checks the requests that one window produces: their order, fire times, texts and triggers. A
 * test sets the history, the schedule, the settings and the clock, calls scheduleNotifications
 * with a window, the next window, an offset and the get-ready flag, and compares what the
 * recording manager holds. Requests pile up there from call to call, so a test that plans more
 * than once clears it in between. The last tests look at the repeat rules by themselves: the
 * triggers they build, the next occurrence they give and which window numbers earn a
 * recommendation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "OstrelKit/notifications/RecordingNotificationManager.h"
#include "OstrelKit/notifications/WindowNotificationPlan.h"
#include "OstrelKit/notifications/WindowRepeat.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {
namespace {

using platform::Calendar;
using platform::Date;
using test::local;
using test::utc;
using testing::PlanningTest;
using testing::RecordedRequest;
using Component = Calendar::Component;

// Without an end the window is an open, flexible one and gets the status and automatic closing
// rows; with an end it is timed and gets the closed and last-meal rows.
std::shared_ptr<Window> window(Date start, std::optional<Date> end) {
    return std::make_shared<Window>(start, end);
}

// Tuesday 7 May 2024 in New York, the day after the fixture's clock.
Date may7(int hour, int minute = 0) { return local(2024, 5, 7, hour, minute); }

class WindowPlanTest : public PlanningTest {
  protected:
    // windowRowsOnly() keeps daily reminders out of the lists, so tests that want them switch them
    // on again. Half-of-fasting is enabled here because the expected rows below include it.
    void SetUp() override {
        PlanningTest::SetUp();
        windowRowsOnly();
        Setting::sendHalfOfFastingNotification().update(BooleanOption::enabled);
    }
    // `count` finished windows long before the planned ones, for the recommendation count.
    void history(int count) {
        // The old list is dropped first, so counts from earlier cases do not add up. The windows
        // fall on successive days from 1 March, noon to 20:00, and a count of 0 leaves no history.
        source_->windows.clear();
        for (int i = 0; i < count; ++i) {
            const Date start = local(2024, 3, 1 + i, 12);
            source_->windows.push_back(window(start, start.addingTimeInterval(8 * 3600)));
        }
    }
};

TEST_F(WindowPlanTest, ATimedWindowGetsEveryRowWithItsTexts) {
    // The window before ends at 18:00, so 18 hours of fasting end when this one opens; the
    // fast after it is 16 hours.
    source_->windows = {window(local(2024, 5, 6, 12), local(2024, 5, 6, 18))};
    // The next window is needed for the half-of-fasting row. From 20:00 on 7 May to 12:00 on 8 May
    // is 16 hours; half of that, 8 hours, is counted back from this window's own start, 12:00 on 7
    // May, which gives 04:00 that day. The 18 hours of the fast before play no part in it.
    scheduleNotifications(*window(may7(12), may7(20)), WindowRepeat::never,
                          window(local(2024, 5, 8, 12), local(2024, 5, 8, 20)), std::nullopt,
                          false);
    // The formatted time has a no-break space before "pm"; the escape makes it visible here, where
    // a plain space would fail the comparison.
    const std::string nbsp = "\u00A0";
    const struct {
        std::string planned, title, body;
    } expected[] = {
        {"hour-before-window 2024-05-07 11:00", "Your eating window opens in an hour",
         "Your eating window opens in an hour, after 18 hours of fasting. Keep going!"},
        {"eating-window-opened 2024-05-07 12:00", "Window Open",
         "Good news, your window just opened! You can eat until 8:00" + nbsp + "pm."},
        {"half-of-fasting 2024-05-07 04:00", "Halfway there!",
         "You are half-way through your fast. Keep it up!"},
        {"eating-window-closed 2024-05-07 20:00", "It’s time to fast!",
         "Your next eating window starts tomorrow at 12:00" + nbsp + "pm."},
        {"hour-before-fasting 2024-05-07 19:00", "Your eating window closes in an hour",
         "Time for your last meal before 16 hours of fasting."},
    };
    // The rows are compared by index, so a wrong count has to stop the test first. They stand in
    // the order in which they are planned, not by fire time: half-of-fasting fires first but comes
    // third.
    ASSERT_EQ(manager_->requests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RecordedRequest& r = manager_->requests[i];
        EXPECT_EQ(manager_->planned()[i], expected[i].planned);
        EXPECT_EQ(r.title, expected[i].title);
        EXPECT_EQ(r.body, expected[i].body);
        EXPECT_FALSE(r.trigger->repeats());
    }
}

// A window days ahead follows a window of the schedule, not the current one.
TEST_F(WindowPlanTest, TheFastBeforeAScheduledWindowEndsWithTheScheduledWindowBefore) {
    // Without a schedule the current window is the only one known before the coming one. It ends
    // on 6 May at 21:00, and from there to 13:00 on 9 May is 3 + 48 + 13 = 64 hours.
    source_->windows = {window(local(2024, 5, 6, 13), local(2024, 5, 6, 21))};
    const auto coming = window(local(2024, 5, 9, 13), local(2024, 5, 9, 21));
    auto hourBefore = [&] {
        manager_->clear();
        scheduleNotifications(*coming, WindowRepeat::never, nullptr, 3, false);
        // The hour-before row is planned first, so it is request 0. The text is returned as a
        // copy, since the next call clears the requests.
        return manager_->requests.at(0).body;
    };
    EXPECT_EQ(hourBefore(),
              "Your eating window opens in an hour, after 64 hours of fasting. Keep going!");
    // Daily 13:00 to 20:00.
    source_->schedule = std::make_shared<RepeatingWindowSchedule>(
        window(local(2024, 5, 1, 13), local(2024, 5, 1, 20)), local(2024, 5, 1));
    // Now the window before is the schedule's own of 8 May, which ends at 20:00: 4 + 13 = 17
    // hours. The current window is the same as before and no longer counts.
    EXPECT_EQ(hourBefore(),
              "Your eating window opens in an hour, after 17 hours of fasting. Keep going!");
}

// A flexible window gets status rows 5 and 10 hours after its start and the automatic closing
// after 20 hours. A row is kept only if it fires before the next window starts: with the next one
// exactly 10 hours later, just the 5-hour row remains, and at exactly 20 hours the closing row
// goes.
TEST_F(WindowPlanTest, RowsFollowTheWindowTheNextWindowAndTheCount) {
    const struct Case {
        const char* name;
        // For a timed window the last-meal row needs more than one hour: 12:00 to 13:00 has none,
        // 12:00 to 13:01 has it at 12:01. Half-of-fasting needs a next window that starts after
        // the end; one that starts right at the end leaves no fast to halve.
        std::shared_ptr<Window> w, next;
        // The offset plus the number of past windows gives the window's number, and a positive
        // multiple of five turns the opened row into the recommendation. 2 + 3 = 5 does, 4 + 3 = 7
        // does not, nor do -2 + 2 = 0 and -7 + 2 = -5. Without an offset there is no number,
        // however long the history.
        std::optional<std::int64_t> offset;
        // Getting ready drops the hour-before and half-of-fasting rows, but only together with
        // offset -1. With offset 0 the flag changes nothing.
        bool getReady;
        int historyCount;
        // The whole list in planning order, each entry a category and its local fire time, or
        // "never" if the trigger has no date left to fire.
        std::vector<std::string> expected;
    } cases[] = {
        {"open flexible, no next window",
         window(may7(12), std::nullopt),
         nullptr,
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "flexible-window-status 2024-05-07 17:00", "flexible-window-status 2024-05-07 22:00",
          "flexible-window-closed-automatically 2024-05-08 08:00"}},
        {"open flexible, next 8 hours after the start",
         window(may7(12), std::nullopt),
         window(may7(20), std::nullopt),
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "flexible-window-status 2024-05-07 17:00"}},
        {"open flexible, next exactly 10 hours after",
         window(may7(12), std::nullopt),
         window(may7(22), std::nullopt),
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "flexible-window-status 2024-05-07 17:00"}},
        {"open flexible, next exactly 20 hours after",
         window(may7(12), std::nullopt),
         window(local(2024, 5, 8, 8), std::nullopt),
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "flexible-window-status 2024-05-07 17:00", "flexible-window-status 2024-05-07 22:00"}},
        {"timed, exactly one hour",
         window(may7(12), may7(13)),
         nullptr,
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"timed, a minute over an hour",
         window(may7(12), may7(13, 1)),
         nullptr,
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:01", "hour-before-fasting 2024-05-07 12:01"}},
        {"next window starts at the end",
         window(may7(12), may7(20)),
         window(may7(20), std::nullopt),
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 20:00", "hour-before-fasting 2024-05-07 19:00"}},
        {"next window 16 hours after the end",
         window(may7(12), may7(20)),
         window(local(2024, 5, 8, 12), std::nullopt),
         std::nullopt,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "half-of-fasting 2024-05-07 04:00", "eating-window-closed 2024-05-07 20:00",
          "hour-before-fasting 2024-05-07 19:00"}},
        {"no offset: never the recommendation",
         window(may7(12), may7(13)),
         nullptr,
         std::nullopt,
         false,
         5,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"offset 2 and 3 windows: the fifth",
         window(may7(12), may7(13)),
         nullptr,
         2,
         false,
         3,
         {"hour-before-window 2024-05-07 11:00", "show-recommendation 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"offset 10 without windows: the tenth",
         window(may7(12), may7(13)),
         nullptr,
         10,
         false,
         0,
         {"hour-before-window 2024-05-07 11:00", "show-recommendation 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"offset 4 and 3 windows: the seventh",
         window(may7(12), may7(13)),
         nullptr,
         4,
         false,
         3,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"k = 0",
         window(may7(12), may7(13)),
         nullptr,
         -2,
         false,
         2,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"k = -5",
         window(may7(12), may7(13)),
         nullptr,
         -7,
         false,
         2,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "eating-window-closed 2024-05-07 13:00"}},
        {"offset -1, getting ready: no hour before, no half",
         window(may7(12), may7(20)),
         window(local(2024, 5, 8, 12), std::nullopt),
         -1,
         true,
         6,
         {"show-recommendation 2024-05-07 12:00", "eating-window-closed 2024-05-07 20:00",
          "hour-before-fasting 2024-05-07 19:00"}},
        {"offset -1, not getting ready",
         window(may7(12), may7(20)),
         window(local(2024, 5, 8, 12), std::nullopt),
         -1,
         false,
         6,
         {"hour-before-window 2024-05-07 11:00", "show-recommendation 2024-05-07 12:00",
          "half-of-fasting 2024-05-07 04:00", "eating-window-closed 2024-05-07 20:00",
          "hour-before-fasting 2024-05-07 19:00"}},
        {"getting ready without offset -1",
         window(may7(12), may7(20)),
         window(local(2024, 5, 8, 12), std::nullopt),
         0,
         true,
         1,
         {"hour-before-window 2024-05-07 11:00", "eating-window-opened 2024-05-07 12:00",
          "half-of-fasting 2024-05-07 04:00", "eating-window-closed 2024-05-07 20:00",
          "hour-before-fasting 2024-05-07 19:00"}},
        // A full date already past never fires, but is still handed to the manager.
        {"a window already over",
         window(local(2024, 5, 5, 12), local(2024, 5, 5, 20)),
         nullptr,
         std::nullopt,
         false,
         0,
         {"hour-before-window never", "eating-window-opened never", "eating-window-closed never",
          "hour-before-fasting never"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history is set before planning, because the plan reads its size to work out the
        // window's number.
        history(c.historyCount);
        manager_->clear();
        scheduleNotifications(*c.w, WindowRepeat::never, c.next, c.offset, c.getReady);
        EXPECT_EQ(manager_->planned(), c.expected);
    }
}

// Three past windows and offset 2 make number 5, which the body repeats. The title is the same as
// that of the plain opened notification, so the category is what tells the two apart.
TEST_F(WindowPlanTest, TheRecommendationNamesTheWindowsNumber) {
    history(3);
    scheduleNotifications(*window(may7(12), may7(13)), WindowRepeat::never, nullptr, 2, false);
    // The row follows hour-before-window, so it has index 1. A failure here stops the test before
    // that index is used below.
    ASSERT_EQ(manager_->categories().at(1), "show-recommendation");
    EXPECT_EQ(manager_->requests[1].title, "Window Open");
    EXPECT_EQ(manager_->requests[1].body,
              "That’s eating window number 5! Open the app to see how your plan is going.");
}

// Each switch drops its own rows and nothing else.
TEST_F(WindowPlanTest, EachSwitchDropsOnlyItsRows) {
    // Between them the two windows produce every kind of window row except the recommendation,
    // which would need an offset.
    const auto timed = window(may7(12), may7(20));
    const auto flexible = window(may7(12), std::nullopt);
    const auto next = window(local(2024, 5, 8, 12), std::nullopt);
    // The timed window's five rows come first, then the flexible window's five, so the order is
    // the same in each call and the lists can be compared directly.
    auto planBoth = [&] {
        manager_->clear();
        scheduleNotifications(*timed, WindowRepeat::never, next, std::nullopt, false);
        scheduleNotifications(*flexible, WindowRepeat::never, nullptr, std::nullopt, false);
        return manager_->planned();
    };
    const std::vector<std::string> all = planBoth();
    ASSERT_EQ(all.size(), 10u);
    const struct {
        // A reference to the setting itself, so an update through it changes what the next plan
        // reads.
        const Setting::EnumSetting<BooleanOption>& gate;
        // A row that both windows produce is listed twice, since one switch removes it from each.
        // The window-closed switch covers the timed end as well as the automatic closing.
        std::vector<std::string> dropped;
    } cases[] = {
        {Setting::sendHourBeforeWindowNotification(),
         {"hour-before-window 2024-05-07 11:00", "hour-before-window 2024-05-07 11:00"}},
        {Setting::sendWindowOpenedNotification(),
         {"eating-window-opened 2024-05-07 12:00", "eating-window-opened 2024-05-07 12:00"}},
        {Setting::sendHalfOfFastingNotification(), {"half-of-fasting 2024-05-07 04:00"}},
        {Setting::sendFiveHourReminderNotification(), {"flexible-window-status 2024-05-07 17:00"}},
        {Setting::sendTenHourReminderNotification(), {"flexible-window-status 2024-05-07 22:00"}},
        {Setting::sendWindowClosedNotification(),
         {"eating-window-closed 2024-05-07 20:00",
          "flexible-window-closed-automatically 2024-05-08 08:00"}},
        {Setting::sendHourBeforeFastingNotification(), {"hour-before-fasting 2024-05-07 19:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped.front());
        c.gate.update(BooleanOption::disabled);
        std::vector<std::string> expected = all;
        for (const auto& row : c.dropped) {
            // One erase takes out one entry, the first that matches, which is why doubled rows are
            // listed twice. Each listed row must be in the full list, as erasing at end() is
            // undefined.
            expected.erase(std::find(expected.begin(), expected.end(), row));
        }
        EXPECT_EQ(planBoth(), expected);
        // Switched on again so that the next case starts from the full list and shows the effect
        // of its own switch alone.
        c.gate.update(BooleanOption::enabled);
    }
}

// The daily reminders are requested before any row of the window itself, in the order water,
// challenges, weight.
TEST_F(WindowPlanTest, DailyRemindersComeFirst) {
    Setting::waterTrackerNotification().update(BooleanOption::enabled);
    Setting::challengesNotification().update(BooleanOption::enabled);
    Setting::weightNotification().update(BooleanOption::enabled);
    Setting::endOfOnesChallengeDate().update(local(2024, 5, 6, 23));
    Setting::lastWeightLogDate().update(local(2024, 5, 3, 8));
    // Offset 0 yields one day of water reminders, three requests. A call without an offset yields
    // nine, as the manual control test below expects.
    scheduleNotifications(*window(may7(12), may7(13)), WindowRepeat::never, nullptr, 0, false);
    const std::vector<std::string> expected = {
        "water_tracker", "water_tracker",      "water_tracker",        "challenges",
        "weightLog",     "hour-before-window", "eating-window-opened", "eating-window-closed",
    };
    EXPECT_EQ(manager_->categories(), expected);
}

// Manual plan control takes over an open window only, and only with both of its times.
TEST_F(WindowPlanTest, ManualControlTakesOverAnOpenWindow) {
    Setting::waterTrackerNotification().update(BooleanOption::enabled);
    Setting::planControlMode().update(PlanControlMode::manual);
    const auto open = window(may7(12), std::nullopt);
    const auto timed = window(may7(12), may7(20));
    // No offset is passed in this test, so the water reminders of three days, three a day, stand
    // before the rows in each expected list.
    const std::vector<std::string> water(9, "water_tracker");
    auto plan = [&](const std::shared_ptr<Window>& w) {
        manager_->clear();
        scheduleNotifications(*w, WindowRepeat::never, nullptr, std::nullopt, false);
        return manager_->categories();
    };
    // The rows are taken by value, so the water entries go in front of a copy.
    auto with = [&](std::vector<std::string> rows) {
        rows.insert(rows.begin(), water.begin(), water.end());
        return rows;
    };
    const auto openRows =
        with({"hour-before-window", "eating-window-opened", "flexible-window-status",
              "flexible-window-status", "flexible-window-closed-automatically"});

    // Only the start time: the normal rows.
    Setting::manualControlStartDate().update(local(2023, 1, 1, 12));
    EXPECT_EQ(plan(open), openRows);

    // With both times present, the open window's rows give way to five of the manual plan. It has
    // half-of-fasting although no next window is passed. The stored dates lie in 2023, and the
    // rows are planned all the same.
    Setting::manualControlEndDate().update(local(2023, 1, 1, 20));
    EXPECT_EQ(plan(open), with({"eating-window-opened", "eating-window-closed",
                                "hour-before-window", "hour-before-fasting", "half-of-fasting"}));
    // Starts after the nine water reminders, so only the manual rows are required to repeat.
    for (size_t i = water.size(); i < manager_->requests.size(); ++i) {
        EXPECT_TRUE(manager_->requests[i].trigger->repeats());
    }
    // A timed window keeps its normal rows in manual mode. Half-of-fasting is absent because there
    // is no next window.
    EXPECT_EQ(plan(timed), with({"hour-before-window", "eating-window-opened",
                                 "eating-window-closed", "hour-before-fasting"}));

    // Both times are still stored here, so the mode alone is enough to bring the normal rows back.
    Setting::planControlMode().update(PlanControlMode::auto_);
    EXPECT_EQ(plan(open), openRows);
}

// Rows at fixed intervals from the start keep them in absolute time across clock changes;
// each trigger holds the calendar's own fields of the fire time. A wall time that happens
// twice fires at its first occurrence, as calendar matching does.
TEST_F(WindowPlanTest, ClockChangeDays) {
    // In New York on 10 March, a start at 22:00 plus 5 hours is 04:00 on the clock and not 03:00,
    // as one hour is skipped. On 3 November, 20:00 plus 10 hours is 05:00 and not 06:00, as one
    // hour is repeated.
    const struct Case {
        const char* zone;
        // Each clock stands before the first row of its case; a row already past would have no
        // fire date to compare.
        Date clock;
        std::shared_ptr<Window> w, next;
        // The text holds the local time shown in the zone and the Date the exact instant, so a row
        // an hour off is noticed even when the wall time looks right.
        std::vector<std::pair<std::string, Date>> expected;
    } cases[] = {
        {"America/New_York",
         utc(2024, 3, 9, 12),
         window(utc(2024, 3, 10, 3), std::nullopt),
         nullptr,
         {{"hour-before-window 2024-03-09 21:00", utc(2024, 3, 10, 2)},
          {"eating-window-opened 2024-03-09 22:00", utc(2024, 3, 10, 3)},
          {"flexible-window-status 2024-03-10 04:00", utc(2024, 3, 10, 8)},
          {"flexible-window-status 2024-03-10 09:00", utc(2024, 3, 10, 13)},
          {"flexible-window-closed-automatically 2024-03-10 19:00", utc(2024, 3, 10, 23)}}},
        {"America/New_York",
         utc(2024, 11, 2, 12),
         window(utc(2024, 11, 3, 0), std::nullopt),
         nullptr,
         {{"hour-before-window 2024-11-02 19:00", utc(2024, 11, 2, 23)},
          {"eating-window-opened 2024-11-02 20:00", utc(2024, 11, 3, 0)},
          {"flexible-window-status 2024-11-03 01:00", utc(2024, 11, 3, 5)},
          {"flexible-window-status 2024-11-03 05:00", utc(2024, 11, 3, 10)},
          {"flexible-window-closed-automatically 2024-11-03 15:00", utc(2024, 11, 3, 20)}}},
        {"Europe/Berlin",
         utc(2024, 3, 30, 12),
         window(utc(2024, 3, 31, 1, 30), utc(2024, 3, 31, 9, 30)),
         window(utc(2024, 4, 1, 1, 30), std::nullopt),
         {{"hour-before-window 2024-03-31 01:30", utc(2024, 3, 31, 0, 30)},
          {"eating-window-opened 2024-03-31 03:30", utc(2024, 3, 31, 1, 30)},
          {"half-of-fasting 2024-03-30 18:30", utc(2024, 3, 30, 17, 30)},
          {"eating-window-closed 2024-03-31 11:30", utc(2024, 3, 31, 9, 30)},
          {"hour-before-fasting 2024-03-31 10:30", utc(2024, 3, 31, 8, 30)}}},
        // An hour before 03:30 CET is 02:30 CET, the second 02:30 of the day: a trigger of
        // wall-clock fields fires at the first one, 02:30 CEST.
        {"Europe/Berlin",
         utc(2024, 10, 26, 12),
         window(utc(2024, 10, 27, 2, 30), utc(2024, 10, 27, 10, 30)),
         window(utc(2024, 10, 28, 2, 30), std::nullopt),
         {{"hour-before-window 2024-10-27 02:30", utc(2024, 10, 27, 0, 30)},
          {"eating-window-opened 2024-10-27 03:30", utc(2024, 10, 27, 2, 30)},
          {"half-of-fasting 2024-10-26 20:30", utc(2024, 10, 26, 18, 30)},
          {"eating-window-closed 2024-10-27 11:30", utc(2024, 10, 27, 10, 30)},
          {"hour-before-fasting 2024-10-27 10:30", utc(2024, 10, 27, 9, 30)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.clock.description());
        // Lives for one case and is set before anything is planned or Calendar::current() is read,
        // so each case runs in its own zone.
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        clock_.set(c.clock);
        manager_->clear();
        scheduleNotifications(*c.w, WindowRepeat::never, c.next, std::nullopt, false);
        ASSERT_EQ(manager_->requests.size(), c.expected.size());
        const Calendar calendar = Calendar::current();
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto& [planned, moment] = c.expected[i];
            const auto& r = manager_->requests[i];
            EXPECT_EQ(manager_->planned()[i], planned);
            // The fire date is optional and is dereferenced below, so a request without one must
            // stop the test here.
            ASSERT_TRUE(r.fireDate) << planned;
            EXPECT_EQ(r.fireDate->description(), moment.description()) << planned;
            auto trigger =
                std::dynamic_pointer_cast<const platform::UNCalendarNotificationTrigger>(r.trigger);
            ASSERT_TRUE(trigger);
            // The fields are computed again from the fire date. This holds for the repeated 02:30
            // in Berlin as well, since both occurrences have the same wall-clock fields and zone.
            EXPECT_EQ(trigger->dateComponents(),
                      calendar.dateComponents({Component::era, Component::year, Component::month,
                                               Component::day, Component::hour, Component::minute,
                                               Component::second, Component::timeZone},
                                              *r.fireDate));
        }
    }
}

// Each repeat rule is tried on one fire time just before a clock change, where adding 24 hours or
// seven times 24 hours would miss the right wall time.
TEST(WindowRepeatTest, TriggersAndNextOccurrences) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "en_GB");
    // The clock stands at noon UTC, hours before the fire time, so the one-off trigger still has
    // its date ahead.
    platform::testing::FakeClock clock(utc(2024, 3, 30, 12));
    // Saturday 30 March 2024, 21:15:30 CET; the clocks go forward that night.
    const Date fire = utc(2024, 3, 30, 20, 15, 30);
    const Calendar calendar = Calendar::current();

    auto never = notificationTrigger(WindowRepeat::never, fire);
    EXPECT_FALSE(never->repeats());
    EXPECT_EQ(never->dateComponents(),
              calendar.dateComponents(
                  {Component::era, Component::year, Component::month, Component::day,
                   Component::hour, Component::minute, Component::second, Component::timeZone},
                  fire));
    // Without an argument the search starts from the clock and finds the fire time. Starting from
    // the fire time itself finds nothing, because the next date has to be strictly later.
    EXPECT_EQ(never->nextTriggerDate(), fire);
    EXPECT_EQ(never->nextTriggerDate(fire), std::nullopt);

    auto daily = notificationTrigger(WindowRepeat::daily, fire);
    EXPECT_TRUE(daily->repeats());
    // Year and weekday are left empty, so the trigger matches on any day. The hour, minute, second
    // and time zone are kept, which holds it to the same wall time across clock changes.
    EXPECT_EQ(daily->dateComponents().year, std::nullopt);
    EXPECT_EQ(daily->dateComponents().weekday, std::nullopt);
    EXPECT_EQ(daily->dateComponents().hour, 21);
    EXPECT_EQ(daily->dateComponents().second, 30);
    EXPECT_TRUE(daily->dateComponents().timeZone);
    // The next day's 21:15:30 is in summer time: 23 hours later.
    EXPECT_EQ(daily->nextTriggerDate(fire), utc(2024, 3, 31, 19, 15, 30));

    auto weekly = notificationTrigger(WindowRepeat::weekly, fire);
    EXPECT_TRUE(weekly->repeats());
    // The Gregorian calendar counts weekdays from Sunday as 1, so Saturday is 7, also in a British
    // locale whose week begins on Monday. The day of the month stays empty, as it would tie the
    // trigger to the 30th.
    EXPECT_EQ(weekly->dateComponents().weekday, 7);
    EXPECT_EQ(weekly->dateComponents().day, std::nullopt);
    // Saturday 6 April at 21:15:30 is in summer time, so this is 7 days less one hour after the
    // fire time: 167 hours.
    EXPECT_EQ(weekly->nextTriggerDate(fire), utc(2024, 4, 6, 19, 15, 30));

    // nextOccurance gives the same dates as the triggers do when asked for the first date after
    // the fire time, and nothing for a window that does not repeat.
    EXPECT_EQ(nextOccurance(WindowRepeat::never, fire), std::nullopt);
    EXPECT_EQ(nextOccurance(WindowRepeat::daily, fire), utc(2024, 3, 31, 19, 15, 30));
    EXPECT_EQ(nextOccurance(WindowRepeat::weekly, fire), utc(2024, 4, 6, 19, 15, 30));
}

TEST(WindowRepeatTest, EveryFifthWindowIsATriggerDay) {
    // Zero and the negative multiples of five are listed on purpose: in C++ -5 % 5 is 0, so a
    // remainder test alone would accept them. The plan can arrive at such numbers, for instance
    // offset -1 with one past window.
    for (std::int64_t day : {-10, -5, -1, 0, 1, 4, 6, 11}) EXPECT_FALSE(isTriggerDay(day)) << day;
    for (std::int64_t day : {5, 10, 15, 100}) EXPECT_TRUE(isTriggerDay(day)) << day;
}

}  // namespace
}  // namespace ostrel
