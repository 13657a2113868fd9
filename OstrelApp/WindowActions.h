#pragma once

#include "OstrelApp/CommandContext.h"
#include "OstrelKit/manager/WindowManagerAction.h"

namespace ostrel::app {

// Performs the action on the shared manager under the data folder's lock and prints the
// current window; a refused action throws CommandFailure with its localised message. An
// ended window that the history could not take is said on `err`.
void performAction(CommandContext& context, const WindowManagerAction& action);

}  // namespace ostrel::app
