#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "OstrelKit/notifications/NotificationContentPresenter.h"
#include "platform/core/Date.h"
#include "platform/notifications/UNNotificationTrigger.h"

namespace ostrel {

// The daily reminders beside the window notifications: water, challenges, the weekly weigh-in
// and, in manual plan control, the window's times of day. Each is a request to
// NotificationManager::shared(); the settings and the clock are read at the call, and the
// status of the manual-control reminders through NotificationWindowSource. The offset is the
// day index of the window being planned (none for a lone window). Caller's thread.
struct Reminders {
    // Three water reminders a day at 08:45, 13:45 and 18:45: days 0 to 2 without an offset,
    // the offset's day up to day 2, nothing later. Only while the water switch is on.
    static void scheduleWaterTrackerNotifications(std::optional<std::int64_t> offset,
                                                  const NotificationContentPresenter& presenter);
    // The water reminders of one day, whatever the switch.
    static void scheduleWaterTrackerDay(std::int64_t day,
                                        const NotificationContentPresenter& presenter);
    // At 20:40: the end of a one-day challenge today, else the last day of a longer one and,
    // when that is two days off or more, tomorrow. Only for day 0 (or no offset) and while
    // the switch is on.
    static void scheduleChallengesNotifications(std::optional<std::int64_t> offset,
                                                const NotificationContentPresenter& presenter);
    // At 09:15 on the last day of the user's week that holds the day a week after the last
    // weigh-in. Only for day 0 (or no offset), while the switch is on and a weigh-in is known.
    static void scheduleWeightNotifications(std::optional<std::int64_t> offset,
                                            const NotificationContentPresenter& presenter);
    // Five reminders that repeat every day at the times of day of start and end (each behind
    // its switch), leaving out those the user's current state has made moot.
    static void scheduleManualControlNotifications(platform::Date start, platform::Date end);

    // The moment `days` calendar days from today at hour:minute, as a trigger of its full
    // date that fires once; null when that moment is already past.
    static std::shared_ptr<const platform::UNCalendarNotificationTrigger> makeTrigger(
        std::int64_t days, int hour, int minute);
};

}  // namespace ostrel
