#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "OstrelKit/notifications/WindowRepeat.h"
#include "OstrelKit/schedules/Window.h"

namespace ostrel {

// Plans every notification of one eating window through NotificationManager::shared(): first
// the daily reminders of its day, then (unless manual plan control takes over an open
// window) an hour before it opens, when it opens (a recommendation on every fifth window),
// half-way through the fast before it, and either the reminders of an open flexible window
// or its closing and the hour before. `offset` is the window's day index from the planning
// day (none for a lone window); `isGetReady` marks a user without history. Reads the
// settings and NotificationWindowSource at the call; caller's thread; stores nothing.
void scheduleNotifications(const Window& window, WindowRepeat repeating,
                           const std::shared_ptr<const Window>& nextWindow,
                           std::optional<std::int64_t> offset, bool isGetReady);

// The daily reminders of the day at that index (water, challenges, weight), the first step of
// scheduleNotifications; for a day whose window is already planned from an earlier index.
void scheduleDailyReminders(std::optional<std::int64_t> offset);

// Whether the window of that number gets the recommendation: day > 0 and divisible by 5.
bool isTriggerDay(std::int64_t day);

}  // namespace ostrel
