#include <gtest/gtest.h>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/notifications/RecordingNotificationManager.h"
#include "OstrelKit/notifications/Reminders.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;
using test::utc;
using testing::PlanningTest;
using StatusMode = NotificationWindowSource::StatusMode;

// "wall-time title" of every request, in order.
std::vector<std::string> timesAndTitles(const testing::RecordingNotificationManager& manager) {
    std::vector<std::string> result;
    for (const auto& r : manager.requests)
        result.push_back(testing::wall(r.fireDate) + " " + r.title);
    return result;
}

class RemindersTest : public PlanningTest {
  protected:
    void SetUp() override {
        PlanningTest::SetUp();
        windowRowsOnly();
    }
    const NotificationContentPresenter presenter_{};
};

// Every reminder names its whole date and fires once, on that day: a day of the month
// alone would fire in a later month after its time, or never on the 31st.
TEST_F(RemindersTest, TriggersNameTheWholeDayAndSkipWhatIsPast) {
    const char* newYork = "America/New_York";
    const char* berlin = "Europe/Berlin";
    const struct {
        const char* zone;
        int y, mo, d, h;  // now, on the hour
        std::int64_t days;
        int hour, minute;
        std::optional<Date> expected;
    } cases[] = {
        {newYork, 2024, 1, 31, 19, 0, 20, 40, utc(2024, 2, 1, 1, 40)},
        {newYork, 2024, 1, 31, 21, 0, 20, 40, std::nullopt},  // already past today
        {newYork, 2024, 1, 30, 21, 1, 20, 40, utc(2024, 2, 1, 1, 40)},
        {newYork, 2024, 1, 31, 21, 1, 8, 45, utc(2024, 2, 1, 13, 45)},
        {newYork, 2024, 12, 30, 10, 2, 9, 15, utc(2025, 1, 1, 14, 15)},
        {newYork, 2024, 5, 6, 10, -1, 18, 45, std::nullopt},  // yesterday
        // The day after a clock change keeps the wall time.
        {newYork, 2024, 3, 9, 10, 1, 8, 45, utc(2024, 3, 10, 12, 45)},
        {newYork, 2024, 11, 2, 10, 1, 8, 45, utc(2024, 11, 3, 13, 45)},
        {berlin, 2024, 3, 30, 10, 1, 9, 15, utc(2024, 3, 31, 7, 15)},
        {berlin, 2024, 10, 26, 10, 1, 9, 15, utc(2024, 10, 27, 8, 15)},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        clock_.set(local(c.y, c.mo, c.d, c.h));
        SCOPED_TRACE(std::string(c.zone) + " " + testing::wall(clock_.now()) + " +" +
                     std::to_string(c.days));
        auto trigger = Reminders::makeTrigger(c.days, c.hour, c.minute);
        ASSERT_EQ(bool(trigger), c.expected.has_value());
        if (!trigger) continue;
        EXPECT_FALSE(trigger->repeats());
        const auto& components = trigger->dateComponents();
        EXPECT_TRUE(components.year && components.month && components.day);
        EXPECT_EQ(components.hour, c.hour);
        EXPECT_EQ(components.minute, c.minute);
        EXPECT_EQ(components.second, 0);
        EXPECT_EQ(trigger->nextTriggerDate(), c.expected);
        EXPECT_EQ(trigger->nextTriggerDate(*c.expected), std::nullopt);  // once only
    }
}

TEST_F(RemindersTest, WaterThreeTimesADayForTheFirstThreeDays) {
    Setting::waterTrackerNotification().update(BooleanOption::enabled);
    auto day = [](int d) {
        return std::vector<std::string>{"water_tracker 2024-05-0" + std::to_string(d) + " 08:45",
                                        "water_tracker 2024-05-0" + std::to_string(d) + " 13:45",
                                        "water_tracker 2024-05-0" + std::to_string(d) + " 18:45"};
    };
    std::vector<std::string> threeDays;
    for (int d : {6, 7, 8}) {
        for (const auto& row : day(d)) threeDays.push_back(row);
    }
    const struct {
        std::optional<std::int64_t> offset;
        int clockHour;
        std::vector<std::string> expected;
    } cases[] = {
        {std::nullopt, 6, threeDays},
        {0, 6, day(6)},
        {2, 6, day(8)},
        {3, 6, {}},
        {-1, 6, {}},  // yesterday's times are over
        {0, 14, {"water_tracker 2024-05-06 18:45"}},
        {std::nullopt, 19, std::vector<std::string>(threeDays.begin() + 3, threeDays.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset ? std::to_string(*c.offset) : "no offset");
        clock_.set(local(2024, 5, 6, c.clockHour));
        manager_->clear();
        Reminders::scheduleWaterTrackerNotifications(c.offset, presenter_);
        EXPECT_EQ(manager_->planned(), c.expected);
    }
    // Each request draws its own text; title and body share the number.
    manager_->clear();
    Reminders::scheduleWaterTrackerNotifications(std::nullopt, presenter_);
    for (const auto& r : manager_->requests) {
        EXPECT_EQ(r.title.find("water_tracker"), std::string::npos);
        EXPECT_FALSE(r.body.empty());
    }
    Setting::waterTrackerNotification().update(BooleanOption::disabled);
    manager_->clear();
    Reminders::scheduleWaterTrackerNotifications(std::nullopt, presenter_);
    EXPECT_TRUE(manager_->requests.empty());
}

TEST_F(RemindersTest, ChallengesOnTheirLastDays) {
    Setting::challengesNotification().update(BooleanOption::enabled);
    const std::string single = "Your challenge ends today";
    const std::string finish = "Last day of your challenge";
    const std::string remind = "Your challenge is on";
    const Date now = local(2024, 5, 6, 6);
    const struct {
        const char* name;
        std::optional<std::int64_t> offset;
        std::optional<Date> endOfOne, lastDay;
        std::vector<std::string> expected;
    } cases[] = {
        {"offset 1", 1, now, now.addingTimeInterval(50 * 3600), {}},
        {"a single challenge ends today, a longer one later",
         std::nullopt,
         local(2024, 5, 6, 23),
         now.addingTimeInterval(50 * 3600),
         {"2024-05-06 20:40 " + single}},
        {"a single challenge ends tomorrow", 0, local(2024, 5, 7, 1), std::nullopt, {}},
        {"last day 10 hours away (s = 1)",
         0,
         std::nullopt,
         now.addingTimeInterval(10 * 3600),
         {"2024-05-06 20:40 " + finish}},
        {"last day 30 hours away (s = 2)",
         0,
         std::nullopt,
         now.addingTimeInterval(30 * 3600),
         {"2024-05-07 20:40 " + finish}},
        {"last day 50 hours away (s = 3)",
         0,
         std::nullopt,
         now.addingTimeInterval(50 * 3600),
         {"2024-05-08 20:40 " + finish, "2024-05-07 20:40 " + remind}},
        // Counted in calendar days, not in hours rounded up: a last day tomorrow at an
        // earlier hour than now is still tomorrow.
        {"last day tomorrow, 23 hours away (s = 2)",
         0,
         std::nullopt,
         local(2024, 5, 7, 5),
         {"2024-05-07 20:40 " + finish}},
        {"last day in two days, 47 hours away (s = 3)",
         0,
         std::nullopt,
         local(2024, 5, 8, 5),
         {"2024-05-08 20:40 " + finish, "2024-05-07 20:40 " + remind}},
        {"last day earlier today (s = 1)",
         0,
         std::nullopt,
         local(2024, 5, 6, 1),
         {"2024-05-06 20:40 " + finish}},
        {"last day over, yesterday", 0, std::nullopt, local(2024, 5, 5, 23), {}},
        {"nothing set", 0, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Setting::endOfOnesChallengeDate().update(c.endOfOne);
        Setting::lastDayOfChallengeDate().update(c.lastDay);
        manager_->clear();
        Reminders::scheduleChallengesNotifications(c.offset, presenter_);
        EXPECT_EQ(timesAndTitles(*manager_), c.expected);
        for (const auto& category : manager_->categories()) EXPECT_EQ(category, "challenges");
    }
    Setting::challengesNotification().update(BooleanOption::disabled);
    manager_->clear();
    Reminders::scheduleChallengesNotifications(std::nullopt, presenter_);
    EXPECT_TRUE(manager_->requests.empty());
}

TEST_F(RemindersTest, WeightOnTheLastDayOfTheWeekThatHoldsTheDueDay) {
    Setting::weightNotification().update(BooleanOption::enabled);
    const struct {
        const char* name;
        DayOfWeek firstDay;
        std::optional<Date> lastLog;
        std::optional<std::int64_t> offset;
        std::vector<std::string> expected;
    } cases[] = {
        // Due on Friday 10 May, the first day of a Friday week: its Thursday, 10 days away.
        {"due on the week's first day",
         DayOfWeek::friday,
         local(2024, 5, 3, 6),
         std::nullopt,
         {"weightLog 2024-05-16 09:15"}},
        {"due mid-week",
         DayOfWeek::sunday,
         local(2024, 5, 3, 6),
         0,
         {"weightLog 2024-05-11 09:15"}},
        {"due yesterday",
         DayOfWeek::sunday,
         local(2024, 4, 28, 6),
         0,
         {"weightLog 2024-05-11 09:15"}},
        {"due long ago", DayOfWeek::sunday, local(2024, 4, 16, 6), 0, {}},
        {"no weigh-in", DayOfWeek::sunday, std::nullopt, 0, {}},
        {"offset 1", DayOfWeek::sunday, local(2024, 5, 3, 6), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Setting::firstDayOfWeek().update(c.firstDay);
        Setting::lastWeightLogDate().update(c.lastLog);
        manager_->clear();
        Reminders::scheduleWeightNotifications(c.offset, presenter_);
        EXPECT_EQ(manager_->planned(), c.expected);
    }
    Setting::lastWeightLogDate().update(local(2024, 5, 3, 6));
    manager_->clear();
    Reminders::scheduleWeightNotifications(std::nullopt, presenter_);
    ASSERT_EQ(manager_->requests.size(), 1u);
    EXPECT_EQ(manager_->requests[0].title, "Time to weigh in");
    Setting::weightNotification().update(BooleanOption::disabled);
    manager_->clear();
    Reminders::scheduleWeightNotifications(std::nullopt, presenter_);
    EXPECT_TRUE(manager_->requests.empty());
}

// The reminder's day is counted in calendar days, so it does not depend on the hour of
// planning: a weigh-in on Monday 6 May at 20:00 is due on Monday 13 May, a day of the week
// that ends on Saturday 18 May, whenever that week is planned.
TEST_F(RemindersTest, TheWeightReminderDayDoesNotDependOnTheHourOfPlanning) {
    Setting::weightNotification().update(BooleanOption::enabled);
    Setting::firstDayOfWeek().update(DayOfWeek::sunday);
    Setting::lastWeightLogDate().update(local(2024, 5, 6, 20));
    const struct {
        int day, hour;
    } planning[] = {{6, 21}, {7, 0}, {7, 9}, {7, 21}, {10, 8}, {13, 23}, {18, 8}};
    for (const auto& p : planning) {
        clock_.set(local(2024, 5, p.day, p.hour));
        SCOPED_TRACE(testing::wall(clock_.now()));
        manager_->clear();
        Reminders::scheduleWeightNotifications(0, presenter_);
        EXPECT_EQ(manager_->planned(), std::vector<std::string>{"weightLog 2024-05-18 09:15"});
    }
}

// The same around days that start at 01:00 or at the first of two midnights: a weigh-in a
// week before the change day at 20:00 is due on the change day, and the reminder falls on
// the last day (Saturday) of its week, wherever in the days around it the plan is made.
TEST_F(RemindersTest, TheWeightReminderDayAroundMidnightClockChanges) {
    Setting::weightNotification().update(BooleanOption::enabled);
    Setting::firstDayOfWeek().update(DayOfWeek::sunday);
    const struct {
        const char* zone;
        int y, m, d;              // the change day
        int logM, logD;           // a week before
        const char* reminderDay;  // the Saturday of the change day's week
    } cases[] = {
        {"America/Santiago", 2024, 9, 8, 9, 1, "2024-09-14"},
        {"America/Havana", 2024, 3, 10, 3, 3, "2024-03-16"},
        {"America/Havana", 2024, 11, 3, 10, 27, "2024-11-09"},
        {"America/Asuncion", 2024, 10, 6, 9, 29, "2024-10-12"},
        {"Atlantic/Azores", 2024, 3, 31, 3, 24, "2024-04-06"},
        {"Atlantic/Azores", 2024, 10, 27, 10, 20, "2024-11-02"},
        {"Asia/Beirut", 2024, 3, 31, 3, 24, "2024-04-06"},
        {"Africa/Cairo", 2024, 4, 26, 4, 19, "2024-04-27"},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedEnvironment env(c.zone, "en_US");
        Setting::lastWeightLogDate().update(local(c.y, c.logM, c.logD, 20));
        const Date changeDay = local(c.y, c.m, c.d, 12);
        // Two days before at 09:00 and 21:00, the change day's first hour and noon, and the
        // first hour of the day after.
        for (const Date planning :
             {changeDay.addingTimeInterval(-51 * 3600), changeDay.addingTimeInterval(-39 * 3600),
              startOfCalendarDay(changeDay, 0).addingTimeInterval(600), changeDay,
              startOfCalendarDay(changeDay, 1).addingTimeInterval(600)}) {
            clock_.set(planning);
            SCOPED_TRACE(std::string(c.zone) + " " + testing::wall(planning));
            manager_->clear();
            Reminders::scheduleWeightNotifications(0, presenter_);
            EXPECT_EQ(
                manager_->planned(),
                std::vector<std::string>{"weightLog " + std::string(c.reminderDay) + " 09:15"});
        }
    }
}

class ManualControlTest : public RemindersTest {
  protected:
    void SetUp() override {
        RemindersTest::SetUp();
        Setting::sendHalfOfFastingNotification().update(BooleanOption::enabled);
    }
    // Daily at "HH:mm" for every request: category and the components' time of day.
    std::vector<std::string> daily() const {
        std::vector<std::string> result;
        for (const auto& r : manager_->requests) {
            auto trigger =
                std::dynamic_pointer_cast<const platform::UNCalendarNotificationTrigger>(r.trigger);
            EXPECT_TRUE(trigger && trigger->repeats());
            if (!trigger) continue;
            const auto& c = trigger->dateComponents();
            EXPECT_FALSE(c.day || c.month || c.year || c.weekday);
            char time[8];
            std::snprintf(time, sizeof time, "%02d:%02d", c.hour.value_or(-1),
                          c.minute.value_or(-1));
            result.push_back(r.category + " " + time);
        }
        return result;
    }
    void plan(int startHour, int startMinute, int endHour, int endMinute) {
        manager_->clear();
        // Only the times of day count, not the stored days.
        Reminders::scheduleManualControlNotifications(local(2023, 2, 1, startHour, startMinute),
                                                      local(2022, 8, 9, endHour, endMinute));
    }
};

TEST_F(ManualControlTest, FiveDailyRemindersWithTheirTexts) {
    plan(12, 0, 20, 0);
    EXPECT_EQ(daily(),
              (std::vector<std::string>{"eating-window-opened 12:00", "eating-window-closed 20:00",
                                        "hour-before-window 11:00", "hour-before-fasting 19:00",
                                        "half-of-fasting 04:00"}));
    const std::string nbsp = "\u00A0";
    const std::pair<std::string, std::string> texts[] = {
        {"Time to eat", "Your eating window is open until 8:00" + nbsp + "pm."},
        {"Time to fast", "Your eating window has closed. It opens again at 12:00" + nbsp + "pm."},
        {"Your eating window opens in an hour",
         "Your eating window opens in an hour, after 16 hours of fasting. Keep going!"},
        {"Your eating window closes in an hour",
         "Time for your last meal before 16 hours of fasting."},
        {"Halfway there!", "You are half-way through your fast. Keep it up!"},
    };
    ASSERT_EQ(manager_->requests.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(manager_->requests[i].title, texts[i].first);
        EXPECT_EQ(manager_->requests[i].body, texts[i].second);
    }
    EXPECT_EQ(manager_->planned()[4], "half-of-fasting 2024-05-07 04:00");

    // An hour before 00:30 is 23:30 the day before.
    plan(0, 30, 8, 30);
    EXPECT_EQ(daily()[2], "hour-before-window 23:30");
    EXPECT_EQ(daily()[3], "hour-before-fasting 07:30");
}

// A window across midnight has its fast between today's end and today's start: the middle
// of it is outside the window and the fast is 18 hours, not 42.
TEST_F(ManualControlTest, AWindowAcrossMidnight) {
    plan(20, 0, 2, 0);
    EXPECT_EQ(daily(),
              (std::vector<std::string>{"eating-window-opened 20:00", "eating-window-closed 02:00",
                                        "hour-before-window 19:00", "hour-before-fasting 01:00",
                                        "half-of-fasting 11:00"}));
    EXPECT_EQ(manager_->requests[2].body,
              "Your eating window opens in an hour, after 18 hours of fasting. Keep going!");
    EXPECT_EQ(manager_->requests[3].body, "Time for your last meal before 18 hours of fasting.");
}

// The user's state leaves out the reminders it has made moot while their moment is ahead.
TEST_F(ManualControlTest, TheCurrentStatusLeavesOutMootReminders) {
    const struct {
        const char* name;
        std::optional<StatusMode> status;
        int clockHour, clockMinute;
        std::vector<std::string> expected;
    } cases[] = {
        {"no status",
         std::nullopt,
         10,
         0,
         {"eating-window-opened 12:00", "eating-window-closed 20:00", "hour-before-window 11:00",
          "hour-before-fasting 19:00", "half-of-fasting 04:00"}},
        // Opened early: the opening and the hour before are moot; so is the middle of the
        // coming fast, which is still ahead.
        {"eating before the start",
         StatusMode::eatingWindow,
         10,
         0,
         {"eating-window-closed 20:00", "hour-before-fasting 19:00"}},
        {"eating after the hour before",
         StatusMode::eatingWindow,
         11,
         30,
         {"eating-window-closed 20:00", "hour-before-window 11:00", "hour-before-fasting 19:00"}},
        // Closed early: the closing and the hour before are moot.
        {"fasting before the end",
         StatusMode::fasting,
         15,
         0,
         {"eating-window-opened 12:00", "hour-before-window 11:00", "half-of-fasting 04:00"}},
        {"fasting after the hour before the end",
         StatusMode::fasting,
         19,
         30,
         {"eating-window-opened 12:00", "hour-before-window 11:00", "hour-before-fasting 19:00",
          "half-of-fasting 04:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source_->status = c.status;
        clock_.set(local(2024, 5, 6, c.clockHour, c.clockMinute));
        plan(12, 0, 20, 0);
        EXPECT_EQ(daily(), c.expected);
    }
}

TEST_F(ManualControlTest, EachSwitchDropsItsReminder) {
    const std::pair<const Setting::EnumSetting<BooleanOption>*, std::string> cases[] = {
        {&Setting::sendWindowOpenedNotification(), "eating-window-opened 12:00"},
        {&Setting::sendWindowClosedNotification(), "eating-window-closed 20:00"},
        {&Setting::sendHourBeforeWindowNotification(), "hour-before-window 11:00"},
        {&Setting::sendHourBeforeFastingNotification(), "hour-before-fasting 19:00"},
        {&Setting::sendHalfOfFastingNotification(), "half-of-fasting 04:00"},
    };
    plan(12, 0, 20, 0);
    const std::vector<std::string> all = daily();
    for (const auto& [gate, row] : cases) {
        SCOPED_TRACE(row);
        gate->update(BooleanOption::disabled);
        plan(12, 0, 20, 0);
        std::vector<std::string> expected = all;
        std::erase(expected, row);
        EXPECT_EQ(daily(), expected);
        gate->update(BooleanOption::enabled);
    }
}

}  // namespace
}  // namespace ostrel
