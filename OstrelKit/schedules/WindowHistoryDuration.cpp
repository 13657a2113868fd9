/*
 * Picks the seconds shown for a window, its own length or the following fast's, and turns a
 * missing value, as for an open window not yet started, into 0.
 */
#include "OstrelKit/schedules/WindowHistoryDuration.h"

#include "OstrelKit/schedules/Window.h"
#include "platform/core/Clock.h"

namespace ostrel {

double relevantDuration(WindowHistoryDisplayMode mode, const Window& window) {
    if (mode == WindowHistoryDisplayMode::windowDuration)
        return window.realDuration().value_or(0.0);
    const auto provider = WindowHistoryDisplayMode::fastDurationProvider();
    if (!provider) return 0.0;
    return provider(window, platform::Clock::now()).value_or(0.0);
}

}  // namespace ostrel
