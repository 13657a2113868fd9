#pragma once

#include <memory>

#include "OstrelApp/CommandContext.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel::app {

// The shared window manager, for a command that shows or changes the windows. A suite that
// could not be read is a CommandFailure with its reason: its empty state must be neither shown
// nor acted on. A stored state that could not be read in full is said once per run on standard
// error, with the key that keeps its bytes; the command then goes on with what was read.
std::shared_ptr<WindowManager> sharedWindowManager(CommandContext& context);

// The same for the weights: the shared defaults' weights and, where there is health data,
// the health store.
void checkWeightsReadable(CommandContext& context);

// Why `note clean` must remove nothing: the stored windows were not read in full from a
// stored record, so every image would look orphaned. None when it may run.
std::optional<std::string> noteCleanRefusal();

}  // namespace ostrel::app
