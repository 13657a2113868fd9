#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/notifications/WindowRepeat.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "platform/core/Date.h"

namespace ostrel {

// How each kind of schedule plans its windows' notifications, and the window manager's one
// entry that re-plans everything. Every call first removes all pending requests through
// NotificationManager::shared(); windows are planned once each (repeat never) through the
// window plan. Caller's thread; reads WindowManager::shared(), the settings and the clock.
struct ScheduleRegistrations {
    static constexpr const char* kNonConformingScheduleMessage =
        "All WindowSchedule types should conform to `WindowNotificationRegistering`.";
    static constexpr int kDaysPlanned = 10;
    static constexpr int kWaterDays = 3;

    // The schedule's registration; a schedule of any other kind ends the process.
    static void registerNotifications(const WindowSchedule& schedule, platform::Date referenceDate);
    // Its one window, without offset.
    static void registerNotifications(const SingleWindowSchedule& schedule,
                                      platform::Date referenceDate);
    // The shared manager's current window (offset -1) when it began before the reference date
    // and there is history, then the window found from each of the next ten days.
    static void registerNotifications(const RepeatingWindowSchedule& schedule,
                                      platform::Date referenceDate);
    // The window found from each of the next ten days, never as a get-ready window. Each
    // window is planned once, from the first day that finds it.
    static void registerNotifications(const FastingGoalSchedule& schedule,
                                      platform::Date referenceDate);

    // The re-plan of a manager: through its schedule, else its current window, else the
    // daily reminders of ten days and the manual-control reminders.
    static void scheduleLocalNotifications(WindowManager& manager, platform::Date referenceDate);

    // Makes WindowManager::scheduleLocalNotifications plan through the above, and the window
    // operations plan a window without a schedule (installWindowManagerNotificationPlanner).
    // Done when the framework is loaded; idempotent.
    static void install();

    // What plans one window; the window plan unless replaced (tests). Null restores it.
    using WindowPlan = std::function<void(const Window& window, WindowRepeat repeating,
                                          const std::shared_ptr<const Window>& nextWindow,
                                          std::optional<std::int64_t> offset, bool isGetReady)>;
    static void setWindowPlan(WindowPlan plan);
};

}  // namespace ostrel
