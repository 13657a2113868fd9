/*
 * Answers each query from the shared window manager, fetched anew on every call, and keeps no
 * state of its own.
 */
#include "OstrelApp/SharedManagerWindowSource.h"

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerStatus.h"

namespace ostrel::app {

std::vector<std::shared_ptr<Window>> SharedManagerWindowSource::allWindows() const {
    return WindowManager::shared()->allWindows();
}

std::vector<std::shared_ptr<Window>> SharedManagerWindowSource::previousWindows() const {
    return WindowManager::shared()->previousWindows();
}

std::optional<NotificationWindowSource::StatusMode> SharedManagerWindowSource::currentStatusMode(
    platform::Date referenceDate) const {
    const auto status = WindowManager::shared()->currentStatus(referenceDate);
    // No status stays no value; any mode other than fasting counts as an eating window.
    if (!status) return std::nullopt;
    return status->mode() == WindowManager::Status::Mode::fasting ? StatusMode::fasting
                                                                  : StatusMode::eatingWindow;
}

std::shared_ptr<const Window> SharedManagerWindowSource::windowBefore(const Window& window) const {
    const auto manager = WindowManager::shared();
    // The qualified name is needed because the override hides the base's version that takes a list
    // and a schedule. With no schedule set, get() passes null.
    return NotificationWindowSource::windowBefore(window, manager->allWindows(),
                                                  manager->schedule().get());
}

}  // namespace ostrel::app
