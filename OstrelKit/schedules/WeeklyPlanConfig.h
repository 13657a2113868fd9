#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <optional>

#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/settings/Plan.h"
#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel {

// Reads the user's first meal time (the setting firstMealTime); none when it holds no date.
using FirstMealTimeSource = std::function<std::optional<platform::Date>()>;
// The setting firstMealTime as stored now; none when it holds no date.
std::optional<platform::Date> firstMealTimeSetting();

// The shape of a plan configuration: coded, compared, and built as the default for a plan.
template <class T>
concept IPlanConfig = std::equality_comparable<T> &&
    requires(const T& value, platform::Encoder& encoder, platform::Decoder& decoder, Plan plan,
             const FirstMealTimeSource& firstMealTime) {
    value.encode(encoder);
    { T::decode(decoder) } -> std::same_as<T>;
    { T::default_(plan, firstMealTime) } -> std::same_as<T>;
};

// A fasting plan week by week: for each weekday present, whether it has an eating window,
// when it starts and how many hours it lasts. Nothing is checked on construction.
struct WeeklyPlanConfig {
    static constexpr const char* kDaysKey = "days";

    struct DayConfig {
        static constexpr const char* kDurationHKey = "durationH";
        static constexpr const char* kFromTimeKey = "fromTime";
        static constexpr const char* kIsEnabledKey = "isEnabled";
        static constexpr double kDefaultDurationH = 10.0;
        static constexpr int kDefaultFromHour = 9;
        static constexpr int kDefaultFromMinute = 0;

        double durationH;
        platform::Date fromTime;
        bool isEnabled;

        // fromTime + durationH hours.
        platform::Date tillTime() const { return fromTime.addingTimeInterval(durationH * 3600); }

        // 10 hours from the first meal time (09:00 of the calendar's undated day when it
        // holds none), not enabled. `default` is a keyword, hence the trailing underscore.
        static DayConfig default_(std::optional<platform::Date> firstMealTime);
        // The same from the setting firstMealTime, read at the call.
        static DayConfig default_();

        bool operator==(const DayConfig& other) const {
            return durationH == other.durationH && fromTime == other.fromTime &&
                   isEnabled == other.isEnabled;
        }

        // {"durationH": h, "fromTime": date, "isEnabled": flag}, all three required.
        void encode(platform::Encoder& encoder) const;
        static DayConfig decode(platform::Decoder& decoder);
    };

    std::map<DayOfWeek, DayConfig> days;

    // All seven days as DayConfig::default_, whatever the plan; the first meal time is
    // read once for each day (from the setting unless a source is given).
    static WeeklyPlanConfig default_(
        Plan plan, const FirstMealTimeSource& firstMealTime = firstMealTimeSetting);

    // The same days with equal configurations, whatever the order of insertion.
    bool operator==(const WeeklyPlanConfig& other) const { return days == other.days; }

    // {"days": [day name, day config, ...]}.
    void encode(platform::Encoder& encoder) const;
    static WeeklyPlanConfig decode(platform::Decoder& decoder);
};

static_assert(IPlanConfig<WeeklyPlanConfig>);

}  // namespace ostrel
