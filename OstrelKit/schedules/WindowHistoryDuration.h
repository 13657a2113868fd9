#pragma once

// The duration the history of eating windows shows for a window. It lives beside the window
// rather than with the display mode, which the settings store below the schedules.

#include "OstrelKit/settings/SettingOptions.h"

namespace ostrel {

class Window;

// The window's real duration in windowDuration mode, or the length of the fast after it (now
// as reference) from the installed fast-duration source; 0 when that is absent. Seconds.
double relevantDuration(WindowHistoryDisplayMode mode, const Window& window);

}  // namespace ostrel
