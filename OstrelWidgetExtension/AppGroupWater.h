#pragma once

#include <cstdint>
#include <string>

#include "OstrelWidgetExtension/AppGroupSavable.h"
#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel::widget {

// One day's water log as the app shares it; the texts are formatted by the app.
struct AppGroupWater {
    static constexpr std::string_view storageKey = "appGroupTodayLog";

    platform::Date date;  // a moment of the day the log belongs to
    std::string log;
    std::string goal;
    std::int64_t goalCups = 0;
    std::string unit;
    std::string donePercentage;
    double progress = 0;
    std::int64_t cups = 0;
    std::int64_t cupPortion = 0;
    double volume = 0;
    platform::Date lastChangeDate;

    bool operator==(const AppGroupWater&) const = default;

    void encode(platform::Encoder& encoder) const;
    // Every field is required; throws DecodingError otherwise.
    static AppGroupWater decode(platform::Decoder& decoder);
};

}  // namespace ostrel::widget
