/*
 * Turns a stage's enum value into its picture, title and hour texts. The value is the index into
 * the name and key arrays here and into the shared hours table, so all of them must keep the
 * stages in the same order.
 */
#include "OstrelWidgetExtension/FastingPeriod.h"

#include <array>
#include <cmath>

#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/schedules/FastingHours.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel::widget {

namespace {

// Indexed by the enum value, which starts at 0: period10 has value 9 and gets "7296hours". A
// missing entry would leave a null pointer, from which no std::string may be built.
constexpr std::array<const char*, kFastingStageCount> kImageNames{
    "045hours",  "4575hours", "7512hours", "1213hours", "1324hours",  "2436hours",
    "3648hours", "4856hours", "5672hours", "7296hours", "96120hours", "120168hours",
};

constexpr std::array<const char*, kFastingStageCount> kTitleKeys{
    "fasting.timeline.period.1.title",  "fasting.timeline.period.2.title",
    "fasting.timeline.period.3.title",  "fasting.timeline.period.4.title",
    "fasting.timeline.period.5.title",  "fasting.timeline.period.6.title",
    "fasting.timeline.period.7.title",  "fasting.timeline.period.8.title",
    "fasting.timeline.period.9.title",  "fasting.timeline.period.10.title",
    "fasting.timeline.period.11.title", "fasting.timeline.period.12.title",
};

constexpr const char* kWholeHoursFormat = "%.0f";
constexpr const char* kFractionalHoursFormat = "%.1f";
constexpr const char* kRangeSeparator = "-";

}  // namespace

const std::vector<FastingPeriod>& FastingPeriod::allCases() {
    static const std::vector<FastingPeriod> cases{period1, period2,  period3,  period4,
                                                  period5, period6,  period7,  period8,
                                                  period9, period10, period11, period12};
    return cases;
}

// The table lookup yields a zero-based index that is used unchecked on allCases(), so that list
// must stay in enum order.
std::optional<FastingPeriod> FastingPeriod::forHours(double hours) {
    if (auto index = fastingStageIndex(hours)) return allCases()[*index];
    return std::nullopt;
}

std::string FastingPeriod::imageName() const { return kImageNames[value_]; }

std::string FastingPeriod::titleKey() const { return kTitleKeys[value_]; }

std::string FastingPeriod::title() const { return LocalizedString(titleKey(), ""); }

std::pair<double, double> FastingPeriod::displayHours() const {
    // These are the printed bounds, a separate matter from the lookup in forHours().
    const FastingHoursRange& range = kFastingStageHours[value_].period;
    return {range.lowerBound, range.upperBound};
}

std::string FastingPeriod::hoursText() const {
    const auto [lower, upper] = displayHours();
    if (lower == upper) return formatHours(lower);
    return formatHours(lower) + kRangeSeparator + formatHours(upper);
}

std::string FastingPeriod::formatHours(double hours) {
    // A remainder of 0 selects the format without decimals: 24 leaves 0 and gives "24", 4.5 leaves
    // 0.5 and gives "4.5".
    return platform::String::format(
        std::fmod(hours, 1.0) == 0 ? kWholeHoursFormat : kFractionalHoursFormat, {hours});
}

}  // namespace ostrel::widget
