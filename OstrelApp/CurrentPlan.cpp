/*
 * Reads and writes the current plan as an integer from 1 to 12 in the shared defaults, and maps it
 * to a name for output. Storing reports a refused write as a CommandFailure.
 */
#include "OstrelApp/CurrentPlan.h"

#include <array>
#include <cstdint>

#include "OstrelApp/CommandErrors.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/core/WriteFailures.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel::app {

namespace {

// Ordered by raw value, starting at 1: raw value 4 is at index 3, "easyStart". A change of order
// here changes the names printed for plans already stored.
constexpr std::array<const char*, 12> kPlanNames = {
    "manual",      "leangains", "leangainsPlus", "easyStart",
    "weekly",      "daily",     "fastingGoal",   "skipBreakfast",
    "warriorDiet", "omad",      "flexibleLight", "flexibleAdvanced"};

}  // namespace

std::string CurrentPlan::key() {
    return std::string(kBundleIdentifierCapitalized) + WindowManager::kCurrentPlanKeySuffix;
}

std::optional<Plan> CurrentPlan::stored() {
    const auto raw = sharedUserDefaults()->exactInteger(key());
    // The range is tested on the wide integer, before the cast to int could cut a large value down
    // to a valid one.
    if (!raw || *raw < 1 || *raw > 12) return std::nullopt;
    return Plan::fromRawValue(static_cast<int>(*raw));
}

void CurrentPlan::store(Plan plan) {
    const std::int64_t raw = plan.rawValue();
    // Marked just before the write, so that the reason reported belongs to this write and not to
    // an earlier failure.
    const auto from = platform::WriteFailures::mark();
    if (!sharedUserDefaults()->setValues({{key(), platform::PropertyListValue(raw)}}))
        throw CommandFailure("the plan could not be stored in the app group: " +
                             platform::WriteFailures::since(from).value_or("unknown reason") +
                             "; nothing was stored");
}

void CurrentPlan::storeManualIfNone() {
    // A value stored but naming no plan is left for the app to read as it likes.
    if (!sharedUserDefaults()->object(key())) store(Plan::manual);
}

std::string CurrentPlan::name(Plan plan) { return kPlanNames.at(plan.rawValue() - 1); }

}  // namespace ostrel::app
