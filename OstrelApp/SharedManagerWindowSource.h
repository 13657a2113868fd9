#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "OstrelKit/notifications/NotificationWindowSource.h"

namespace ostrel::app {

// What the notification planners read, taken from the shared window manager at each call.
// The program installs it at start-up: the framework's notifications cannot reach the
// manager by themselves.
class SharedManagerWindowSource : public NotificationWindowSource {
  public:
    std::vector<std::shared_ptr<Window>> allWindows() const override;
    std::vector<std::shared_ptr<Window>> previousWindows() const override;
    // Through currentStatus, which revalidates the manager first.
    std::optional<StatusMode> currentStatusMode(platform::Date referenceDate) const override;
    std::shared_ptr<const Window> windowBefore(const Window& window) const override;
};

}  // namespace ostrel::app
