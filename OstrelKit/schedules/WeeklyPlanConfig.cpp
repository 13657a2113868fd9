#include "OstrelKit/schedules/WeeklyPlanConfig.h"

#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/coding/CodingErrors.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

using platform::Date;

namespace {

// The time of day h:m on the calendar's day for absent year, month and day; now when the
// calendar forms none.
Date timeOfDay(int hour, int minute) {
    platform::DateComponents components;
    components.hour = hour;
    components.minute = minute;
    components.second = 0;
    return platform::Calendar::current().date(components).value_or(Date::now());
}

}  // namespace

std::optional<Date> firstMealTimeSetting() { return Setting::firstMealTime().value(); }

WeeklyPlanConfig::DayConfig WeeklyPlanConfig::DayConfig::default_() {
    return default_(firstMealTimeSetting());
}

WeeklyPlanConfig::DayConfig WeeklyPlanConfig::DayConfig::default_(
    std::optional<Date> firstMealTime) {
    const Date from =
        firstMealTime ? *firstMealTime : timeOfDay(kDefaultFromHour, kDefaultFromMinute);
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

WeeklyPlanConfig WeeklyPlanConfig::default_(Plan /*plan*/,
                                            const FirstMealTimeSource& firstMealTime) {
    WeeklyPlanConfig config;
    for (int raw = DayOfWeek::sunday.rawValue(); raw <= DayOfWeek::saturday.rawValue(); ++raw) {
        config.days.emplace(*DayOfWeek::fromRawValue(raw),
                            DayConfig::default_(firstMealTime ? firstMealTime() : std::nullopt));
    }
    return config;
}

void WeeklyPlanConfig::encode(platform::Encoder& encoder) const {
    auto pairs = encoder.container()->nestedUnkeyedContainer(kDaysKey);
    for (const auto& [day, config] : days) {
        pairs->encode(day);
        pairs->encode(config);
    }
}

WeeklyPlanConfig WeeklyPlanConfig::decode(platform::Decoder& decoder) {
    auto pairs = decoder.container()->nestedUnkeyedContainer(kDaysKey);
    if (auto count = pairs->count(); count && *count % 2 != 0) {
        throw platform::DecodingError::dataCorrupted(
            {pairs->codingPath(), RepeatingWindowSchedule::kOddLengthMessage, nullptr});
    }
    WeeklyPlanConfig config;
    while (!pairs->isAtEnd()) {
        const auto day = pairs->decode<DayOfWeek>();
        config.days.insert_or_assign(day, pairs->decode<DayConfig>());
    }
    return config;
}

}  // namespace ostrel
