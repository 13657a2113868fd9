#pragma once

#include <memory>
#include <string>

#include "platform/notifications/UNNotificationTrigger.h"

namespace platform {

// What a notification shows.
struct UNNotificationContent {
    std::string title;
    std::string body;
    std::string categoryIdentifier;

    bool operator==(const UNNotificationContent&) const = default;
};

// A notification waiting for its trigger. Only calendar triggers are stored.
struct UNNotificationRequest {
    std::string identifier;
    UNNotificationContent content;
    std::shared_ptr<const UNCalendarNotificationTrigger> trigger;
};

}  // namespace platform
