#include "OstrelKit/notifications/ScheduleRegistrations.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/manager/WindowManagerStatus.h"
#include "OstrelKit/notifications/NotificationContentPresenter.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "OstrelKit/notifications/Reminders.h"
#include "OstrelKit/notifications/WindowManagerNotificationPlanner.h"
#include "OstrelKit/notifications/WindowNotificationPlan.h"
#include "OstrelKit/settings/Settings.h"

namespace ostrel {

namespace {

using platform::Date;

// Never destroyed: work on queues may still plan while the process exits.
std::mutex& planMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

ScheduleRegistrations::WindowPlan& installedPlan() {
    static auto& plan = *new ScheduleRegistrations::WindowPlan;
    return plan;
}

void planWindow(const Window& window, const std::shared_ptr<const Window>& next,
                std::optional<std::int64_t> offset, bool isGetReady) {
    ScheduleRegistrations::WindowPlan plan;
    {
        std::lock_guard lock(planMutex());
        plan = installedPlan();
    }
    if (plan) {
        plan(window, WindowRepeat::never, next, offset, isGetReady);
    } else {
        scheduleNotifications(window, WindowRepeat::never, next, offset, isGetReady);
    }
}

void cancelAll() { NotificationManager::shared()->cancelAllNotifications(); }

bool fastingNow() {
    const auto status = WindowManager::shared()->currentStatus(now());
    return status && status->mode() == WindowManagerStatus::Mode::fasting;
}

// The windows of the ten days from the reference date, each from the day's first window on
// or after it; days without one are passed over. A window that several days reach (windows
// more than a day apart) is planned once, from the first of them; the later days still get
// their own daily reminders.
template <class Schedule>
void planDays(const Schedule& schedule, Date referenceDate, bool getReady, bool planAsGetReady) {
    std::vector<Date> planned;
    for (int day = 0; day < ScheduleRegistrations::kDaysPlanned; ++day) {
        const Date from = addingDays(referenceDate, day);
        const auto window = schedule.nextEatingWindow(from);
        if (!window) continue;
        const std::int64_t offset = day - (fastingNow() ? 1 : 0) - (getReady ? 1 : 0);
        if (std::find(planned.begin(), planned.end(), window->startDate()) != planned.end()) {
            scheduleDailyReminders(offset);
            continue;
        }
        planned.push_back(window->startDate());
        const Date after = window->endDate().value_or(window->startDate().addingTimeInterval(1));
        const std::shared_ptr<const Window> next = schedule.nextEatingWindow(after);
        planWindow(*window, next, offset, planAsGetReady && getReady);
    }
}

const bool kInstalled = [] {
    ScheduleRegistrations::install();
    return true;
}();

}  // namespace

void ScheduleRegistrations::install() {
    (void)kInstalled;
    WindowManager::setLocalNotificationScheduler(
        &ScheduleRegistrations::scheduleLocalNotifications);
    installWindowManagerNotificationPlanner();
}

void ScheduleRegistrations::setWindowPlan(WindowPlan plan) {
    std::lock_guard lock(planMutex());
    installedPlan() = std::move(plan);
}

void ScheduleRegistrations::registerNotifications(const WindowSchedule& schedule,
                                                  Date referenceDate) {
    if (const auto* single = dynamic_cast<const SingleWindowSchedule*>(&schedule))
        return registerNotifications(*single, referenceDate);
    if (const auto* repeating = dynamic_cast<const RepeatingWindowSchedule*>(&schedule))
        return registerNotifications(*repeating, referenceDate);
    if (const auto* goal = dynamic_cast<const FastingGoalSchedule*>(&schedule))
        return registerNotifications(*goal, referenceDate);
    LoggingManager::shared()->fatalError(kNonConformingScheduleMessage,
                                         "WindowSchedule+Notifications", 50);
}

void ScheduleRegistrations::registerNotifications(const SingleWindowSchedule& schedule,
                                                  Date /*referenceDate*/) {
    cancelAll();
    if (schedule.window()) planWindow(*schedule.window(), nullptr, std::nullopt, false);
}

void ScheduleRegistrations::registerNotifications(const RepeatingWindowSchedule& schedule,
                                                  Date referenceDate) {
    cancelAll();
    const auto manager = WindowManager::shared();
    const auto& current = manager->currentWindow();
    // The loop below finds only windows that start on or after the reference date, so a
    // current window that has begun is planned here; one still ahead is left to the loop,
    // which plans it with its day's offset and the window after it.
    if (current && current->startDate() < referenceDate && !manager->previousWindows().empty()) {
        const std::shared_ptr<const Window> next = schedule.nextEatingWindow(now());
        planWindow(*current, next, -1, false);
    }
    const bool getReady =
        WindowManager::shared()->previousWindows().empty() && !schedule.explicitOverride();
    planDays(schedule, referenceDate, getReady, true);
}

void ScheduleRegistrations::registerNotifications(const FastingGoalSchedule& schedule,
                                                  Date referenceDate) {
    cancelAll();
    const bool getReady = !schedule.explicitOverride();
    planDays(schedule, referenceDate, getReady, false);
}

void ScheduleRegistrations::scheduleLocalNotifications(WindowManager& manager, Date referenceDate) {
    cancelAll();
    // Copies, not references: planning asks the status, whose revalidation may replace the
    // manager's schedule or current window while they are still being planned.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    if (const auto schedule = manager.schedule()) {
        registerNotifications(*schedule, referenceDate);
        return;
    }
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    if (const auto current = manager.currentWindow()) {
        planWindow(*current, nullptr, std::nullopt, false);
        return;
    }
    const NotificationContentPresenter presenter;
    const bool water = Setting::waterTrackerNotification().value() == BooleanOption::enabled;
    for (int day = 0; day < kDaysPlanned; ++day) {
        if (water && day < kWaterDays) Reminders::scheduleWaterTrackerDay(day, presenter);
        Reminders::scheduleWeightNotifications(day, presenter);
        Reminders::scheduleChallengesNotifications(day, presenter);
    }
    if (Setting::planControlMode().value() == PlanControlMode::manual) {
        const auto start = Setting::manualControlStartDate().value();
        const auto end = Setting::manualControlEndDate().value();
        if (start && end) Reminders::scheduleManualControlNotifications(*start, *end);
    }
}

}  // namespace ostrel
