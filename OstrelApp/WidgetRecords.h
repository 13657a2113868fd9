#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/Plan.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/core/Date.h"

namespace ostrel::app {

// The records the widget reads, as the app writes them after a change: the current period
// ("AppGroupCore") and the weeks of the weight chart ("appGroupWeight"). Written in their
// stored JSON form (dates as seconds since 2001), which the widget's types decode.
class WidgetRecords {
  public:
    static constexpr const char* kCoreKey = "AppGroupCore";
    static constexpr const char* kWeightKey = "appGroupWeight";
    // The weeks the chart draws.
    static constexpr int kChartWeeks = 5;
    // The app's plan codes the widget tells apart: times of day, goal durations, neither.
    static constexpr std::int64_t kPlanTypeTimesOfDay = 1;
    static constexpr std::int64_t kPlanTypeGoals = 2;
    static constexpr std::int64_t kPlanTypeOther = 4;

    // The dictionary stored under "AppGroupCore": one entry dated now whose one record is the
    // period at now. Eating while the current window runs (no end for a flexible one); else
    // fasting since the last window ended (none before any window) until the upcoming
    // window (none without one). isManualPlan marks a period without a planned end.
    static nlohmann::ordered_json coreDictionary(const WindowManager& manager,
                                                 std::optional<Plan> plan,
                                                 std::int64_t planControlMode, platform::Date now);
    // The record stored under "appGroupWeight": the chart's weeks, newest first, each with
    // the mean weight logged in it and the eating and fasting shares of its history windows.
    static nlohmann::ordered_json weightRecord(
        const WindowManager& manager, const std::vector<std::shared_ptr<LoggedWeight>>& weights,
        platform::Date now);

    // Builds both from the shared managers and the settings and stores them in one
    // transaction, only over the values read just before (the widget's roll-forward writes
    // the same way), reading again when the widget wrote in between. The water log is left
    // as it is. Throws CommandFailure when the app group refuses the write.
    static void write(platform::Date now);
};

}  // namespace ostrel::app
