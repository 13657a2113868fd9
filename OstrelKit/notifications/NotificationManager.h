#pragma once

#include <memory>

#include "OstrelKit/notifications/NotificationManagerProtocol.h"

namespace ostrel {

// The process-wide manager: a ConcreteNotificationManager made on first use, until someone
// puts another in its place (null puts a new concrete one back on the next read). Any thread.
struct NotificationManager {
    static std::shared_ptr<NotificationManagerProtocol> shared();
    static void setShared(std::shared_ptr<NotificationManagerProtocol> manager);
};

}  // namespace ostrel
