#include "OstrelKit/notifications/NotificationManager.h"

#include <mutex>

#include "OstrelKit/notifications/ConcreteNotificationManager.h"

namespace ostrel {

namespace {

// Reads and assignments may come from any thread; a lock keeps them whole.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<NotificationManagerProtocol>& sharedManager() {
    static std::shared_ptr<NotificationManagerProtocol> manager;
    return manager;
}

}  // namespace

std::shared_ptr<NotificationManagerProtocol> NotificationManager::shared() {
    std::lock_guard lock(sharedMutex());
    if (!sharedManager()) sharedManager() = std::make_shared<ConcreteNotificationManager>();
    return sharedManager();
}

void NotificationManager::setShared(std::shared_ptr<NotificationManagerProtocol> manager) {
    std::lock_guard lock(sharedMutex());
    sharedManager() = std::move(manager);
}

}  // namespace ostrel
