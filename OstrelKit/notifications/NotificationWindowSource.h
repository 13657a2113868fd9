#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/schedules/WindowSchedule.h"
#include "platform/core/Date.h"

namespace ostrel {

// What the notification texts and planners read of the shared window manager, so they can be
// tested apart from it. Unless another source is installed, the planners read the shared
// window manager.
class NotificationWindowSource {
  public:
    enum class StatusMode { fasting, eatingWindow };

    virtual ~NotificationWindowSource() = default;

    // The history followed by the current window.
    virtual std::vector<std::shared_ptr<Window>> allWindows() const = 0;
    // The history alone, oldest first.
    virtual std::vector<std::shared_ptr<Window>> previousWindows() const = 0;
    // Whether the user is eating or fasting at the date; none when the manager cannot tell.
    virtual std::optional<StatusMode> currentStatusMode(platform::Date referenceDate) const = 0;
    // The eating window that comes right before the given one (from the history, the current
    // window or the schedule), whose end starts the fast that the given window ends; null when
    // unknown.
    virtual std::shared_ptr<const Window> windowBefore(const Window& window) const = 0;

    // windowBefore for a source backed by the window manager: the last of allWindows (history,
    // then the current window) that starts before the window; for a window further on, the
    // last one the schedule yields after them and before it, searched from a week before it
    // at the earliest (a longer gap is no fast). Null when there is none.
    static std::shared_ptr<const Window> windowBefore(
        const Window& window, const std::vector<std::shared_ptr<Window>>& allWindows,
        const WindowSchedule* schedule);

    // The installed source, or the shared window manager's when none is. Any thread.
    static std::shared_ptr<NotificationWindowSource> shared();
    // Null puts the shared window manager's source back.
    static void setShared(std::shared_ptr<NotificationWindowSource> source);
};

}  // namespace ostrel
