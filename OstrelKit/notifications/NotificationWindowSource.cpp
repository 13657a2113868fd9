#include "OstrelKit/notifications/NotificationWindowSource.h"

#include <mutex>

namespace ostrel {

namespace {

std::mutex& sourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<NotificationWindowSource>& installedSource() {
    static std::shared_ptr<NotificationWindowSource> source;
    return source;
}

}  // namespace

std::shared_ptr<NotificationWindowSource> NotificationWindowSource::shared() {
    std::lock_guard lock(sourceMutex());
    return installedSource();
}

void NotificationWindowSource::setShared(std::shared_ptr<NotificationWindowSource> source) {
    std::lock_guard lock(sourceMutex());
    installedSource() = std::move(source);
}

}  // namespace ostrel
