// `ostrel demo`: the demonstration data, written only into an empty data folder.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/CurrentPlan.h"
#include "OstrelApp/Lookups.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/weight/DataGenerator.h"
#include "OstrelKit/weight/WeightManager.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel::app {

namespace {

// Looks in both the app group and the standard defaults. Any value under the key counts, even one
// that could not be read as a manager, so the demo does not overwrite it.
bool hasStoredManager() {
    return sharedUserDefaults()->object(WindowManager::kWindowManagerKey).has_value() ||
           platform::UserDefaults::standard()->object(WindowManager::kWindowManagerKey).has_value();
}

// Checks that the folder is empty, then stores the plan, the windows and the weights in that
// order. The steps are not undone as a whole: when the weights fail, the windows saved before them
// stay, and a second run is then refused.
void runDemo(CommandContext& context) {
    // Taken before the checks, so that no other locking command can add data between finding the
    // folder empty and filling it.
    context.lockDataFolder();
    (void)sharedWindowManager(context);
    checkWeightsReadable(context);
    if (hasStoredManager() || !loadAllWeights(WeightUnit::kilograms, context.now()).empty())
        throw CommandFailure(
            "the data folder already holds windows or weights; the demo is "
            "only written into an empty one");
    // The app's first launch stores its plan before anything else.
    CurrentPlan::storeManualIfNone();
    // Loaded first, so that the save below is over what this process found stored: nothing.
    (void)sharedWindowManager(context);
    const auto manager = DataGenerator::generatedWindowManager();
    // The save below takes no manager and writes the shared one, so the generated manager has to
    // be installed first.
    WindowManager::setShared(manager);
    if (!WindowManager::saveSharedWindowManager()) {
        // Throws with the store's own reason if a write failed; the general message below serves
        // when no failed write was recorded.
        context.requireStored();
        throw CommandFailure("the demo windows could not be saved");
    }
    const auto weights = DataGenerator::generateLoggedWeights(WeightUnit::kilograms);
    // Shared with the callback, because the wait below can give up by throwing, and a late answer
    // must still have somewhere to write.
    auto result = std::make_shared<std::optional<Success>>();
    WeightManager::shared()->addWeights(weights, WeightUnit::kilograms,
                                        [result](Success success) { *result = success; });
    serveMainQueueUntil([result] { return result->has_value(); }, "adding the demo weights");
    // The first star reaches the optional and the second its value, which is set once the wait has
    // returned.
    if (**result != Success::success) {
        context.requireStored();
        throw CommandFailure("adding the demo weights failed");
    }
    // Also checked after a reported success, so that no count is printed when some write of this
    // run failed.
    context.requireStored();
    if (context.json)
        context.printJSON({{"windows", manager->previousWindows().size()},
                           {"currentWindow", manager->currentWindow() != nullptr},
                           {"weights", weights.size()}});
    else
        context.out << "Wrote " << manager->previousWindows().size() << " windows"
                    << (manager->currentWindow() ? ", the current window" : "") << " and "
                    << weights.size() << " weights\n";
}

}  // namespace

void addDemoCommand(CLI::App& program, Commands& commands) {
    CLI::App* demo =
        program.add_subcommand("demo", "Fill an empty data folder with demonstration data");
    CommandContext& context = commands.context;
    // The lambda refers to the context itself, which must outlive the parse and the run of the
    // chosen action.
    commands.add(demo, [&context] { runDemo(context); });
}

}  // namespace ostrel::app
