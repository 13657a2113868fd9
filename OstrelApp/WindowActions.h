#pragma once

#include <string>

#include "OstrelApp/CommandContext.h"
#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/schedules/Window.h"

namespace ostrel::app {

// Performs the action on the shared manager under the data folder's lock and prints the
// current window; a refused action throws CommandFailure with its localised message. An
// ended window that the history could not take is said on `err`.
// Throws CommandFailure naming `what` (the argument it came from) when the window could not
// be stored, before anything changes.
void requireStorable(const Window& window, const std::string& what);

void performAction(CommandContext& context, const WindowManagerAction& action);

}  // namespace ostrel::app
