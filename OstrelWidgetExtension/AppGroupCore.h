#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelWidgetExtension/AppGroupSavable.h"
#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel::widget {

// The current period of eating or fasting and the plan it belongs to, as the app shares it.
// Keyed coding by field name; absent optionals are left out, unknown keys ignored.
struct AppGroupCore {
    static constexpr std::string_view storageKey = "AppGroupCore";

    std::optional<platform::Date> periodStartDate;
    std::optional<platform::Date> periodEndDate;
    std::optional<std::int64_t> periodType;  // 1 eating, 0 fasting
    bool isManualPlan = false;
    std::optional<platform::Date> planStartTime;  // time of day the eating window opens
    std::optional<platform::Date> planEndTime;    // time of day it closes
    std::optional<std::string> periodID;
    std::int64_t planTypeValue = 0;
    std::int64_t planControlModeValue = 0;
    std::optional<double> planEatingDuration;
    std::optional<double> planEatingGoal;   // seconds
    std::optional<double> planFastingGoal;  // seconds

    bool operator==(const AppGroupCore&) const = default;

    void encode(platform::Encoder& encoder) const;
    // Throws DecodingError when isManualPlan, planTypeValue or planControlModeValue is
    // missing, or any value has the wrong type.
    static AppGroupCore decode(platform::Decoder& decoder);
};

// What is stored under "AppGroupCore": a dictionary from the time of writing to the records,
// coded as a flat array alternating a date and a list of records. The entries keep their
// stored order; an odd-length array does not decode.
struct AppGroupCoreDictionary {
    std::vector<std::pair<platform::Date, std::vector<AppGroupCore>>> entries;

    bool operator==(const AppGroupCoreDictionary&) const = default;

    // The record the widget works from: the last record of the entry with the latest date
    // (of equal dates the one stored later); none when there is no entry or its list is empty.
    std::optional<AppGroupCore> currentRecord() const;

    void encode(platform::Encoder& encoder) const;
    static AppGroupCoreDictionary decode(platform::Decoder& decoder);
};

}  // namespace ostrel::widget
