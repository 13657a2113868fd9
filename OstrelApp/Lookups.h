#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/WeightUnit.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/core/Date.h"

namespace ostrel::app {

// What the commands look up by the user's arguments. Dates are given to the second.

// The window that starts at the date: of the history, or also the current window. Throws
// CommandFailure when none does.
enum class WindowsSearched { history, historyAndCurrent };
std::shared_ptr<Window> windowStartingAt(const WindowManager& manager, const std::string& text,
                                         WindowsSearched searched);

// The unit named by --unit, or the weight unit setting when none is given.
WeightUnit weightUnitOrSetting(const std::string& text);

// Every logged weight, in the unit, serving the main queue until the store answers.
std::vector<std::shared_ptr<LoggedWeight>> loadAllWeights(WeightUnit unit, platform::Date now);

// Whether two dates fall in the same whole second.
bool sameSecond(platform::Date a, platform::Date b);

}  // namespace ostrel::app
