#include "OstrelKit/notifications/NotificationManager.h"

#include <mutex>

#include "OstrelKit/notifications/ConcreteNotificationManager.h"

namespace ostrel {

namespace {

// Reads and assignments may come from any thread; a lock keeps them whole.
// Never destroyed: work on queues may still ask for the manager while the process exits.
std::mutex& sharedMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

std::shared_ptr<NotificationManagerProtocol>& sharedManager() {
    static auto& manager = *new std::shared_ptr<NotificationManagerProtocol>;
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
