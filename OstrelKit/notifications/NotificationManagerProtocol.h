#pragma once

#include <functional>
#include <memory>
#include <string>

#include "OstrelKit/notifications/NotificationCategory.h"
#include "platform/notifications/UNNotificationTrigger.h"

namespace ostrel {

// All contact with the notification centre: planned requests, removal of pending ones, and
// the permission flow with the app's consent screen. An empty block means "not set".
class NotificationManagerProtocol {
  public:
    // Shows the app's consent screen; the app later calls the decision with yes (true) or no.
    using ConsentPresentationBlock = std::function<void(std::function<void(bool)> decision)>;
    // Dismisses the consent screen, then calls the closure.
    using ConsentDismissBlock = std::function<void(std::function<void()> dismissed)>;
    // Told whether notification access is granted.
    using AccessGrantedBlock = std::function<void(bool granted)>;
    using Completion = std::function<void()>;

    virtual ~NotificationManagerProtocol() = default;

    virtual ConsentPresentationBlock consentPresentationBlock() const = 0;
    virtual void setConsentPresentationBlock(ConsentPresentationBlock block) = 0;
    virtual ConsentDismissBlock consentDismissBlock() const = 0;
    virtual void setConsentDismissBlock(ConsentDismissBlock block) = 0;
    virtual AccessGrantedBlock accessGrantedBlock() const = 0;
    virtual void setAccessGrantedBlock(AccessGrantedBlock block) = 0;

    // Adds one request; the category may be null.
    virtual void scheduleNotification(
        const NotificationCategory::Pointer& category,
        const std::shared_ptr<const platform::UNNotificationTrigger>& trigger,
        const std::string& title, const std::string& body) = 0;
    // Runs the permission flow, then calls the completion (when given).
    virtual void registerForNotifications(Completion completion) = 0;
    // Removes every pending request; delivered ones stay.
    virtual void cancelAllNotifications() = 0;
};

}  // namespace ostrel
