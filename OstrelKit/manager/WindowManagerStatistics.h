#pragma once

#include <memory>
#include <vector>

#include "OstrelKit/schedules/Window.h"

namespace ostrel {

// The windows of a run of days and figures over their relevant durations (the windows
// themselves or the fasts after them), in seconds.
struct WindowManagerStatistics {
    // At most one per day, in day order.
    std::vector<std::shared_ptr<Window>> windows;
    // total over the days of the range (windows) or over the windows found (fasts); 0 when
    // there is nothing to divide by.
    double average = 0;
    // The shortest and longest non-zero durations; the earliest day among equal shortest, the
    // latest among equal longest; null when no window has one.
    std::shared_ptr<Window> min;
    std::shared_ptr<Window> max;
    double total = 0;
};

}  // namespace ostrel
