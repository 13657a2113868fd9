#pragma once

namespace ostrel {

// Makes the window manager re-plan through NotificationManager::shared() and the window's
// notification plan (once, never repeating, no offset). The program calls it at start-up,
// since the manager cannot reach the notifications itself. Any thread; calling it again
// puts a fresh planner in place.
void installWindowManagerNotificationPlanner();

}  // namespace ostrel
