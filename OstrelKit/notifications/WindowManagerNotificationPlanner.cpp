/*
 * Lets the window manager plan notifications without knowing the notification code: the installed
 * planner passes a cancel to the shared manager, and a window to the planning function.
 */
#include "OstrelKit/notifications/WindowManagerNotificationPlanner.h"

#include <memory>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "OstrelKit/notifications/WindowNotificationPlan.h"

namespace ostrel {

namespace {

class Planner : public WindowManager::NotificationPlanner {
  public:
    void cancelAllNotifications() override {
        NotificationManager::shared()->cancelAllNotifications();
    }
    void scheduleNotifications(const Window& window) override {
        // The qualifier reaches the free function; unqualified, this method's own name would hide
        // it.
        ostrel::scheduleNotifications(window, WindowRepeat::never, nullptr, std::nullopt, false);
    }
};

}  // namespace

void installWindowManagerNotificationPlanner() {
    WindowManager::setNotificationPlanner(std::make_shared<Planner>());
}

}  // namespace ostrel
