#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OstrelWidgetExtension/AppGroupSavable.h"
#include "platform/coding/Coding.h"

namespace ostrel::widget {

// One row of the weekly summary: the week's label and what the chart draws for it.
struct AppGroupWeightWeek {
    std::string date;  // the label as the chart shows it
    std::optional<double> weightLog;
    std::optional<double> eatingPart;
    std::optional<double> fastingPart;

    bool operator==(const AppGroupWeightWeek&) const = default;

    void encode(platform::Encoder& encoder) const;
    // Only date is required.
    static AppGroupWeightWeek decode(platform::Decoder& decoder);
};

// The weekly weight summary the app shares (the name is spelled so in the stored form's type).
struct AppGroupWeigth {
    static constexpr std::string_view storageKey = "appGroupWeight";

    std::vector<AppGroupWeightWeek> weightWeeks;  // in the order the app wrote them

    bool operator==(const AppGroupWeigth&) const = default;

    void encode(platform::Encoder& encoder) const;
    static AppGroupWeigth decode(platform::Decoder& decoder);
};

}  // namespace ostrel::widget
