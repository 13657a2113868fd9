#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "OstrelKit/schedules/Window.h"
#include "platform/core/Date.h"

namespace ostrel {

class DayCalendar;
class WindowManager;

// Copies of a window manager's history and current window, taken on the manager's thread,
// for work that runs on another: the manager has no lock, and its windows are shared objects
// that its thread goes on changing. Answers the manager's day search and fast length as the
// manager would have at the moment of the copy. Immutable once made; any thread may read it.
class WindowHistorySnapshot {
  public:
    // Call on the manager's thread. Copies dates and notes; nothing else is kept.
    static std::shared_ptr<const WindowHistorySnapshot> of(const WindowManager& manager);
    WindowHistorySnapshot(std::vector<std::shared_ptr<Window>> previousWindows,
                          std::shared_ptr<Window> currentWindow);

    // Ascending by start, as the manager keeps them.
    const std::vector<std::shared_ptr<Window>>& previousWindows() const { return previousWindows_; }
    const std::shared_ptr<Window>& currentWindow() const { return currentWindow_; }

    // The manager's windowOnOrBeforeDate: the first window, history before the current one,
    // on the date's day or one of the ten days before it; null when there is none.
    std::shared_ptr<Window> windowOnOrBeforeDate(platform::Date date,
                                                 const DayCalendar& calendar) const;
    // The manager's fastDuration: seconds from the window's end to the start of the next
    // window of another day (or the reference date); none without an end or for seven days
    // or more.
    std::optional<double> fastDuration(const Window& window, platform::Date referenceDate,
                                       const DayCalendar& calendar) const;

  private:
    std::shared_ptr<Window> firstOnDay(platform::Date date, const DayCalendar& calendar) const;
    // The window after the index (history, then the current window at size()).
    const Window* at(std::size_t index) const;

    std::vector<std::shared_ptr<Window>> previousWindows_;
    std::shared_ptr<Window> currentWindow_;
};

}  // namespace ostrel
