#include "OstrelApp/WindowActions.h"

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Output.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel::app {

void performAction(CommandContext& context, const WindowManagerAction& action) {
    context.lockDataFolder();
    const auto manager = WindowManager::shared();
    std::optional<WindowManager::ImportResult> result;
    try {
        result = manager->perform(action);
    } catch (const WindowManagerAction::Error& error) {
        throw CommandFailure(error.errorDescription().value_or(error.what()));
    }
    const auto& current = manager->currentWindow();
    if (context.json) {
        nlohmann::ordered_json record = {{"action", action.rawValue()},
                                         {"currentWindow", windowJSON(current)}};
        if (result && !result->isSuccess())
            record["conflictsWith"] = windowJSON(result->conflictingWindow());
        context.printJSON(record);
        return;
    }
    context.out << action.title() << '\n';
    context.out << "Current window: " << (current ? windowText(*current) : "none") << '\n';
    if (result && !result->isSuccess() && result->conflictingWindow())
        context.out << "Not kept in the history: it conflicts with "
                    << windowText(*result->conflictingWindow()) << '\n';
}

}  // namespace ostrel::app
