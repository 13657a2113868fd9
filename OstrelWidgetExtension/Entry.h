#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OstrelWidgetExtension/State.h"
#include "platform/core/Date.h"
#include "platform/widgetkit/TimelineEntry.h"

namespace ostrel::widget {

using CGFloat = double;

// One moment of the widget: every text already localised and formatted, so the views only
// place and colour them. The weight lists hold one element per week, in the order of
// weightDates; all are empty without a weight record.
struct Entry {
    platform::Date date;
    State state = State::unknown;
    std::string stateTitle;
    std::string progressTitle;
    std::string endTitle;
    std::string progress;
    std::string end;
    double percent = 0;
    std::string waterGoal;
    std::string waterLog;
    std::string waterDonePercentage;
    double waterProgress = 0;
    std::vector<std::string> weightDates;
    std::vector<std::string> weightValues;  // five axis labels, top first, or none
    std::vector<std::optional<CGFloat>> weightLogs;
    std::vector<std::optional<CGFloat>> eatingParts;
    std::vector<std::optional<CGFloat>> fastingParts;
    std::string bodyStatusImageName;
    std::string bodyStatusHours;
    std::string bodyStatusTitle;

    bool operator==(const Entry&) const = default;
};

static_assert(platform::TimelineEntry<Entry>);

}  // namespace ostrel::widget
