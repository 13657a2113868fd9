/*
 * Builds, stores and reads a weekly plan configuration. The default for a week is made day by day
 * from DayConfig's own default, and the week's encoding holds the map of days, each coded by its
 * three keys.
 */
#include "OstrelKit/schedules/WeeklyPlanConfig.h"

#include "OstrelKit/foundation/ApplicationExtension.h"
#include "OstrelKit/settings/Settings.h"

namespace ostrel {

using platform::Date;

std::optional<Date> firstMealTimeSetting() { return Setting::firstMealTime().value(); }

WeeklyPlanConfig::DayConfig WeeklyPlanConfig::DayConfig::default_() {
    return default_(firstMealTimeSetting());
}

WeeklyPlanConfig::DayConfig WeeklyPlanConfig::DayConfig::default_(
    std::optional<Date> firstMealTime) {
    // With no first meal time the day starts at 09:00, and the default 10 hours then make
    // tillTime() 19:00.
    const Date from = firstMealTime
                          ? *firstMealTime
                          : ApplicationExtension<Date>::with(kDefaultFromHour, kDefaultFromMinute);
    // The values follow the declaration order of the fields: durationH, fromTime, isEnabled.
    return {kDefaultDurationH, from, false};
}

void WeeklyPlanConfig::DayConfig::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(durationH, kDurationHKey);
    container->encode(fromTime, kFromTimeKey);
    container->encode(isEnabled, kIsEnabledKey);
}

WeeklyPlanConfig::DayConfig WeeklyPlanConfig::DayConfig::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    const double duration = container->decode<double>(kDurationHKey);
    const Date from = container->decode<Date>(kFromTimeKey);
    return {duration, from, container->decode<bool>(kIsEnabledKey)};
}

// The plan does not affect the result; the parameter is there because IPlanConfig calls default_
// with one.
WeeklyPlanConfig WeeklyPlanConfig::default_(Plan /*plan*/,
                                            const FirstMealTimeSource& firstMealTime) {
    WeeklyPlanConfig config;
    for (int raw = DayOfWeek::sunday.rawValue(); raw <= DayOfWeek::saturday.rawValue(); ++raw) {
        // Calling an empty std::function would throw, so an empty source is treated as no first
        // meal time.
        config.days.emplace(*DayOfWeek::fromRawValue(raw),
                            DayConfig::default_(firstMealTime ? firstMealTime() : std::nullopt));
    }
    return config;
}

void WeeklyPlanConfig::encode(platform::Encoder& encoder) const {
    encoder.container()->encode(days, kDaysKey);
}

WeeklyPlanConfig WeeklyPlanConfig::decode(platform::Decoder& decoder) {
    WeeklyPlanConfig config;
    config.days = decoder.container()->decode<std::map<DayOfWeek, DayConfig>>(kDaysKey);
    return config;
}

}  // namespace ostrel
