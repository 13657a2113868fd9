/*
 * Checks what is planned when a WindowManager is asked to schedule its local notifications: which
 * windows, in what order, and with which offset, next window and get-ready flag. The fixture swaps
 * the window plan for a recorder, so a call runs from the manager, through its schedule if it has
 * one, into a list of strings, while daily reminders still reach the recording notification
 * manager. Where the requests themselves matter, a test puts the real window plan back. The shared
 * manager, the window plan and the settings are global, so each has to be in place before the
 * planning call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/notifications/ScheduleRegistrations.h"
#include "RecordingNotificationManager.h"

namespace ostrel {
namespace {

using platform::Date;
using test::utc;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::PlanningTest;
using testing::wall;

// Times in New York, where the tests run.
Date local(int month, int day, int hour) {
    // The components carry no time zone, so the instant depends on Calendar::current() at the time
    // of the call.
    platform::DateComponents parts;
    parts.year = 2024;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    return *platform::Calendar::current().date(parts);
}

// A window from noon is open until 20:00, which puts 14:00 inside it and the next morning in the
// fast after it.
std::shared_ptr<Window> eight(Date start) {
    return std::make_shared<Window>(start, WindowType::timed(8));
}

// Every window plan as "start offset getReady next", with the shared manager of the test.
class ScheduleRegistrationsTest : public PlanningTest {
  protected:
    void SetUp() override {
        PlanningTest::SetUp();
        // With no source set here, the window history comes from the manager under test: the
        // weekly test counts the one previous window it stores there.
        NotificationWindowSource::setShared(nullptr);
        ScheduleRegistrations::install();
        // The recorder stands in for the plan that makes the requests, so a planned window leaves
        // a line in plans and nothing in manager_->requests. It captures this fixture, so it must
        // be removed before the fixture goes.
        ScheduleRegistrations::setWindowPlan([this](const Window& window, WindowRepeat repeating,
                                                    const std::shared_ptr<const Window>& next,
                                                    std::optional<std::int64_t> offset,
                                                    bool getReady) {
            // A repeating schedule too is planned as single dated windows, with one call for each,
            // so no call carries a daily or weekly repeat.
            EXPECT_EQ(repeating, WindowRepeat::never);
            // A missing offset is written as "none" to keep it apart from offset 0. Day 0 of a
            // daily schedule reads "2024-05-06 12:00 -1 next 2024-05-07 12:00".
            plans.push_back(
                wall(window.startDate()) + " " + (offset ? std::to_string(*offset) : "none") +
                (getReady ? " ready" : "") + " next " + (next ? wall(next->startDate()) : "none"));
        });
    }
    // Passing nullptr brings back the real window plan, which the weekly test also uses halfway
    // through.
    void TearDown() override {
        ScheduleRegistrations::setWindowPlan(nullptr);
        WindowManager::setShared(nullptr);
    }
    // The manager is made the shared one before a test fills it; the returned pointer is that same
    // object, so later changes are seen by the planning.
    std::shared_ptr<WindowManager> shared() {
        auto manager = std::make_shared<WindowManager>(utc(2024, 1, 1));
        WindowManager::setShared(manager);
        return manager;
    }
    // The template window lies on 1 January, so the windows planned in May are repeats of it.
    std::shared_ptr<RepeatingWindowSchedule> dailyAtNoon() {
        return std::make_shared<RepeatingWindowSchedule>(eight(local(1, 1, 12)), local(1, 1, 0));
    }
    // The loop's plans for days from..9 with offset day + shift.
    static std::vector<std::string> days(int shift, const char* ready) {
        // With shift -1 the first line is 6 May with offset -1, and the last is 15 May with offset
        // 8 and 16 May as next. The ready text is appended as it stands, so it brings its own
        // leading space.
        std::vector<std::string> result;
        for (int day = 0; day < 10; ++day) {
            result.push_back(wall(local(5, 6 + day, 12)) + " " + std::to_string(day + shift) +
                             ready + " next " + wall(local(5, 7 + day, 12)));
        }
        return result;
    }
    std::vector<std::string> plans;
};

// The current window of 7 May is left out once a schedule exists: only the schedule's window of 8
// May is planned, with no offset and no next window.
TEST_F(ScheduleRegistrationsTest, AScheduleIsAllThatPlans) {
    auto manager = shared();
    manager->updateActiveWindow(eight(local(5, 7, 12)));
    WindowManagerTestPeer::setSchedule(
        *manager, std::make_shared<SingleWindowSchedule>(eight(local(5, 8, 12))));
    manager->scheduleLocalNotifications(clock_.now());
    EXPECT_THAT(plans, ElementsAre("2024-05-08 12:00 none next none"));
    // Planned windows go to the recorder, so a request here could only be one made outside the
    // window plan, such as a daily reminder. A single window adds none.
    EXPECT_TRUE(manager_->requests.empty());
    EXPECT_EQ(manager_->cancels, 2);
}

// No schedule says which window follows, so the current one goes to the plan without a next window
// and without an offset.
TEST_F(ScheduleRegistrationsTest, ACurrentWindowWithoutScheduleIsPlannedAlone) {
    auto manager = shared();
    manager->updateActiveWindow(eight(local(5, 7, 12)));
    manager->scheduleLocalNotifications(clock_.now());
    EXPECT_THAT(plans, ElementsAre("2024-05-07 12:00 none next none"));
    EXPECT_EQ(manager_->cancels, 1);
}

// With neither a window nor a schedule the window plan is not called at all, but the daily
// reminders still are. Water reminders cover just the first three of the days.
TEST_F(ScheduleRegistrationsTest, WithoutWindowsTheDailyRemindersOfTenDays) {
    auto manager = shared();
    manager->scheduleLocalNotifications(clock_.now());
    EXPECT_TRUE(plans.empty());
    std::vector<std::string> water;
    for (const auto& request : manager_->requests) {
        if (request.category == "water_tracker") water.push_back(wall(request.fireDate));
    }
    EXPECT_THAT(water, ElementsAre("2024-05-06 08:45", "2024-05-06 13:45", "2024-05-06 18:45",
                                   "2024-05-07 08:45", "2024-05-07 13:45", "2024-05-07 18:45",
                                   "2024-05-08 08:45", "2024-05-08 13:45", "2024-05-08 18:45"));
    const auto withoutManual = manager_->requests.size();

    // Emptied so that the next count belongs to the second run alone. Manual control with both of
    // its times adds requests even though there is no window.
    manager_->clear();
    Setting::planControlMode().update(PlanControlMode::manual);
    Setting::manualControlStartDate().update(local(5, 1, 12));
    Setting::manualControlEndDate().update(local(5, 1, 20));
    manager->scheduleLocalNotifications(clock_.now());
    EXPECT_GT(manager_->requests.size(), withoutManual);
}

// Fasting before today's window: the loop reaches it, so it is planned once, from day 0.
TEST_F(ScheduleRegistrationsTest, ARepeatingScheduleOfAFastingUserWithHistory) {
    auto manager = shared();
    WindowManagerTestPeer::setPreviousWindows(*manager, {eight(local(5, 5, 12))});
    const auto schedule = dailyAtNoon();
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    manager->updateActiveWindow(eight(local(5, 6, 12)));
    manager->scheduleLocalNotifications(clock_.now());
    // The current window and day 0 are both 6 May at noon, yet there are ten lines and not eleven.
    // The history keeps the get-ready flag off.
    EXPECT_THAT(plans, ElementsAreArray(days(-1, "")));
}

// In the window: the loop finds only later windows, so the current one is planned before it.
TEST_F(ScheduleRegistrationsTest, AnOpenCurrentWindowIsPlannedBeforeTheDays) {
    // The fixture's clock stands before the window opens; 14:00 puts it inside.
    clock_.set(local(5, 6, 14));
    auto manager = shared();
    WindowManagerTestPeer::setPreviousWindows(*manager, {eight(local(5, 5, 12))});
    WindowManagerTestPeer::setSchedule(*manager, dailyAtNoon());
    manager->updateActiveWindow(eight(local(5, 6, 12)));
    manager->scheduleLocalNotifications(clock_.now());
    // The open window takes offset -1, so the days after it start at 0 instead of -1. The tenth is
    // 16 May with offset 9 and 17 May as next.
    std::vector<std::string> expected = {"2024-05-06 12:00 -1 next 2024-05-07 12:00"};
    for (int day = 0; day < 10; ++day) {
        expected.push_back(wall(local(5, 7 + day, 12)) + " " + std::to_string(day) + " next " +
                           wall(local(5, 8 + day, 12)));
    }
    EXPECT_THAT(plans, ElementsAreArray(expected));
}

// One Friday window a week: days 0 to 4 all find Friday 10 May, days 5 to 9 Friday 17 May.
// Each is planned once, from the first day that finds it; every day keeps its reminders.
TEST_F(ScheduleRegistrationsTest, AWindowThatSeveralDaysFindIsPlannedOnce) {
    auto manager = shared();
    WindowManagerTestPeer::setPreviousWindows(*manager, {eight(local(5, 3, 12))});
    // Only Friday has a template, so a search from another weekday runs on to the coming Friday.
    auto weekly = std::make_shared<RepeatingWindowSchedule>(
        WeekdayTemplates{{DayOfWeek::friday, eight(local(5, 3, 12))}}, local(1, 1, 0));
    WindowManagerTestPeer::setSchedule(*manager, weekly);
    manager->scheduleLocalNotifications(clock_.now());
    // Fasting since the window of 3 May: offsets are day - 1.
    EXPECT_THAT(plans, ElementsAre("2024-05-10 12:00 -1 next 2024-05-17 12:00",
                                   "2024-05-17 12:00 4 next 2024-05-24 12:00"));

    // With the real window plan: no request twice, and the water reminders of days 1 to 3
    // (offsets 0 to 2), which find the window that day 0 planned.
    ScheduleRegistrations::setWindowPlan(nullptr);
    manager_->clear();
    manager->scheduleLocalNotifications(clock_.now());
    auto planned = manager_->planned();
    // Sorting brings equal entries together, so adjacent_find reaches the end only if no category
    // is planned twice for the same time.
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(std::adjacent_find(planned.begin(), planned.end()), planned.end());
    std::vector<std::string> windowOpened;
    std::vector<std::string> water;
    for (const auto& request : manager_->requests) {
        // The recommendation takes the place of the opened notification, so both are gathered to
        // get one entry for each window. The first window counts -1 + 1 = 0 and keeps the plain
        // one.
        if (request.category == "eating-window-opened" || request.category == "show-recommendation")
            windowOpened.push_back(request.category + " " + wall(request.fireDate));
        if (request.category == "water_tracker") water.push_back(wall(request.fireDate));
    }
    // The second is the fifth window (offset 4 and one window in the history).
    EXPECT_THAT(windowOpened, ElementsAre("eating-window-opened 2024-05-10 12:00",
                                          "show-recommendation 2024-05-17 12:00"));
    EXPECT_THAT(water, ElementsAre("2024-05-06 08:45", "2024-05-06 13:45", "2024-05-06 18:45",
                                   "2024-05-07 08:45", "2024-05-07 13:45", "2024-05-07 18:45",
                                   "2024-05-08 08:45", "2024-05-08 13:45", "2024-05-08 18:45"));
}

// Without previous windows the flag is set on all ten days of the repeating schedule, though the
// real window plan acts on it only at offset -1.
TEST_F(ScheduleRegistrationsTest, ANewUserGetsReadyWithARepeatingButNotAFastingGoalSchedule) {
    auto manager = shared();
    WindowManagerTestPeer::setSchedule(*manager, dailyAtNoon());
    manager->scheduleLocalNotifications(clock_.now());
    EXPECT_THAT(plans, ElementsAreArray(days(-1, " ready")));

    plans.clear();
    auto goal = std::make_shared<FastingGoalSchedule>(FastingGoalSchedule::Mode::repeating(), 57600,
                                                      WindowType::timed(8), local(5, 1, 0));
    WindowManagerTestPeer::setSchedule(*manager, goal);
    manager->scheduleLocalNotifications(clock_.now());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(plans.empty());
    for (const auto& plan : plans) EXPECT_EQ(plan.find("ready"), std::string::npos) << plan;
}

// Planning asks the status, which revalidates; the change it reports saves and re-plans the
// shared manager inside the plan. That inner re-plan runs after the outer one: one plan in
// the end, never two interleaved.
TEST_F(ScheduleRegistrationsTest, AReplanReportedWhilePlanningRunsAfterIt) {
    ScheduleRegistrations::setWindowPlan(nullptr);
    // Cancelling also drops the recorded requests, so what remains at the end is the work of the
    // last plan. Mixed runs would show as missing or doubled entries.
    struct ClearingRecorder : testing::RecordingNotificationManager {
        void cancelAllNotifications() override {
            ++cancels;
            requests.clear();
        }
    };
    auto recorder = std::make_shared<ClearingRecorder>();
    NotificationManager::setShared(recorder);
    Setting::planControlMode().update(PlanControlMode::auto_);
    WindowManager::setShared(nullptr);
    auto manager = WindowManager::loadSharedWindowManager(false);
    WindowManager::setShared(manager);
    WindowManagerTestPeer::setPreviousWindows(*manager, {eight(local(5, 4, 12))});
    WindowManagerTestPeer::setSchedule(*manager, dailyAtNoon());
    // Ended yesterday evening: the status's revalidation archives it and reports.
    WindowManagerTestPeer::storeCurrentWindow(*manager, eight(local(5, 5, 12)));

    manager->scheduleLocalNotifications(clock_.now());
    // The window of 4 May plus the one of 5 May, which shows that the revalidation did happen
    // during the planning call.
    EXPECT_EQ(manager->previousWindows().size(), 2u);
    ASSERT_FALSE(recorder->requests.empty());
    const auto planned = recorder->planned();
    // From the same state with nothing left to revalidate: the very same plan.
    manager->scheduleLocalNotifications(clock_.now());
    EXPECT_EQ(recorder->planned(), planned);
    // The recorder belongs to this test, so the fixture's manager takes its place again.
    NotificationManager::setShared(manager_);
}

TEST(ScheduleRegistrationsDeathTest, AScheduleOfNoKnownKindEndsTheProcess) {
    // It reports the type of a single schedule but is not a SingleWindowSchedule, so the failure
    // shows that type() alone does not find a registration.
    struct Elsewhere : WindowSchedule {
        ScheduleType type() const override { return ScheduleType::single(); }
        std::shared_ptr<Window> nextEatingWindow(Date) const override { return nullptr; }
        void updateUpcomingEatingWindow(const std::shared_ptr<Window>&) override {}
        void updatePreviousEatingWindow(const std::shared_ptr<Window>&) override {}
        void didBecomeActive(Date) override {}
        bool isEqual(const WindowSchedule&) const override { return false; }
        std::string description() const override { return "Elsewhere"; }
        void encode(platform::Encoder&) const override {}
    };
    const Elsewhere schedule;
    // The call runs in a child process, which must die with this text on its error output; the
    // test process carries on.
    EXPECT_DEATH(ScheduleRegistrations::registerNotifications(schedule, Date(0)),
                 "All WindowSchedule types should conform to `WindowNotificationRegistering`.");
}

}  // namespace
}  // namespace ostrel
