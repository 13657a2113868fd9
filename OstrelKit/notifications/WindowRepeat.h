#pragma once

#include <memory>
#include <optional>

#include "platform/core/Date.h"
#include "platform/notifications/UNNotificationTrigger.h"

namespace ostrel {

// How a window's fire time becomes a trigger: once at that moment, or every day or week at
// its time of day.
enum class WindowRepeat { never, daily, weekly };

// The calendar trigger of the fire time in the current calendar and zone: the full date for
// never (fires once; a moment already past never fires), the time of day for daily, the
// weekday and time for weekly (both repeating).
std::shared_ptr<const platform::UNCalendarNotificationTrigger> notificationTrigger(
    WindowRepeat repeat, platform::Date fireDate);
// None for never; one or seven calendar days later for daily and weekly.
std::optional<platform::Date> nextOccurance(WindowRepeat repeat, platform::Date after);

}  // namespace ostrel
