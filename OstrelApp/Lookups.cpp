/*
 * Finds stored windows and weights for the commands and settles which weight unit applies. Windows
 * are matched by start date to the whole second, because a typed date rarely carries the stored
 * fraction. Weights arrive through a callback, so loading them serves the main queue until the
 * answer is there.
 */
#include "OstrelApp/Lookups.h"

#include <cmath>
#include <optional>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightManager.h"

namespace ostrel::app {

bool sameSecond(platform::Date a, platform::Date b) {
    // Compares whole seconds, not distance: 10.2 and 10.9 match, while 9.9 and 10.1 do not.
    // Rounding down also keeps -0.5 and 0.5 apart, which cutting off the fraction would merge.
    return std::floor(a.timeIntervalSince1970()) == std::floor(b.timeIntervalSince1970());
}

std::shared_ptr<Window> windowStartingAt(const WindowManager& manager, const std::string& text,
                                         WindowsSearched searched) {
    const platform::Date start = parseDate(text, "the start");
    const auto startsThen = [start](const std::shared_ptr<Window>& window) {
        return window && sameSecond(window->startDate(), start);
    };
    // The current window wins over one of the history that starts in the same second; within the
    // history the first match is returned.
    if (searched == WindowsSearched::historyAndCurrent && startsThen(manager.currentWindow()))
        return manager.currentWindow();
    for (const auto& window : manager.previousWindows())
        if (startsThen(window)) return window;
    throw CommandFailure(searched == WindowsSearched::history
                             ? "no window of the history starts at " + text
                             : "no window starts at " + text);
}

WeightUnit weightUnitOrSetting(const std::string& text) {
    if (text.empty()) return Setting::weightUnit().value();
    if (const auto unit = WeightUnit::fromRawValue(text)) return *unit;
    throw UsageError("--unit '" + text + "' is not kilograms, pounds or stone");
}

std::vector<std::shared_ptr<LoggedWeight>> loadAllWeights(WeightUnit unit, platform::Date now) {
    // Owned jointly with the callback, which may still run after the wait has timed out and
    // thrown.
    auto loaded = std::make_shared<std::optional<std::vector<std::shared_ptr<LoggedWeight>>>>();
    WeightManager::shared()->loadWeights(unit, DaysInPast::max(), now,
                                         [loaded](auto weights) { *loaded = std::move(weights); });
    serveMainQueueUntil([loaded] { return loaded->has_value(); }, "loading the weights");
    return std::move(**loaded);
}

}  // namespace ostrel::app
