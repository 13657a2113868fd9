#pragma once

#include <optional>
#include <string>

#include "OstrelKit/settings/Plan.h"

namespace ostrel::app {

// The plan the user picked, under the app's integer key in the app group: the key the window
// manager reads to decide whether revalidation runs in manual plan control.
class CurrentPlan {
  public:
    // "app.Ostrel.user_defaults.key.Vantrel.current_plan".
    static std::string key();
    // None when nothing is stored or the stored value names no plan.
    static std::optional<Plan> stored();
    // Throws CommandFailure when the app group refuses the write.
    static void store(Plan plan);
    // Stores manual where no plan is stored, as the app's first launch does.
    static void storeManualIfNone();
    // The plan's case name: "manual", "daily", "fastingGoal"...
    static std::string name(Plan plan);
};

}  // namespace ostrel::app
