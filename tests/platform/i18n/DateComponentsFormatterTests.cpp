/*
 * Checks how durations and date components become short texts such as 10h 15m, and which unit
 * labels go with a number. A shared helper builds a formatter limited to hours and minutes, and
 * the tests vary its style, its locale and how zero units are treated. Values that can't be
 * expressed must give no text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/i18n/DateComponentsFormatter.h"

namespace platform {
namespace {

using Component = Calendar::Component;
using Style = DateComponentsFormatter::UnitsStyle;

// Sets the locale explicitly, so results don't depend on the machine's environment.
DateComponentsFormatter hoursAndMinutes(Style style, const char* locale = "en_US") {
    DateComponentsFormatter formatter;
    formatter.setLocale(Locale(locale));
    formatter.setAllowedUnits({Component::hour, Component::minute});
    formatter.setUnitsStyle(style);
    return formatter;
}

TEST(DateComponentsFormatterTest, IntervalsInHoursAndMinutesDropZeroUnits) {
    // 90061 seconds are 25 * 3600 + 60 + 1: the hours stay at 25 and the odd second is cut off.
    // For a negative interval the sign stands once, before the first unit.
    const struct {
        double seconds;
        const char* abbreviated;
        const char* brief;
    } cases[] = {
        {36900, "10h 15m", "10 hr, 15 min"},
        {7200, "2h", "2 hr"},
        {900, "15m", "15 min"},
        {0, "0m", "0 min"},
        {59.9, "0m", "0 min"},              // the smallest unit is truncated
        {90061, "25h 1m", "25 hr, 1 min"},  // no days allowed: they stay hours
        {-3900, "-1h 5m", "-1 hr, 5 min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hoursAndMinutes(Style::abbreviated).string(c.seconds), c.abbreviated)
            << c.seconds;
        EXPECT_EQ(hoursAndMinutes(Style::brief).string(c.seconds), c.brief) << c.seconds;
    }
    EXPECT_EQ(hoursAndMinutes(Style::abbreviated, "fr_FR").string(36900), "10h 15min");
    EXPECT_EQ(hoursAndMinutes(Style::full).string(3660), "1 hour, 1 minute");
}

TEST(DateComponentsFormatterTest, ZeroBehaviourCanKeepUnits) {
    auto formatter = hoursAndMinutes(Style::abbreviated);
    formatter.setZeroFormattingBehavior(DateComponentsFormatter::dropLeading);
    // Only zeros in front are dropped: two hours keep their 0m, while 60 seconds lose the empty
    // hours.
    EXPECT_EQ(formatter.string(7200), "2h 0m");
    EXPECT_EQ(formatter.string(60), "1m");
}

TEST(DateComponentsFormatterTest, ComponentsAndUnusableValues) {
    DateComponentsFormatter formatter;
    formatter.setLocale(Locale("en_US"));
    formatter.setUnitsStyle(Style::brief);
    DateComponents oneHour;
    oneHour.hour = 1;
    EXPECT_EQ(formatter.string(oneHour), "1 hr");
    EXPECT_FALSE(formatter.string(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(formatter.string(std::numeric_limits<double>::infinity()));
    // Finite, but far too large to be split into units.
    EXPECT_FALSE(formatter.string(1e300));
}

TEST(DateComponentsFormatterTest, UnitLabelsCarryNoDigitsOrSpacing) {
    EXPECT_EQ(hoursAndMinutes(Style::brief).unitLabel(Component::hour, 1), "hr");
    EXPECT_EQ(hoursAndMinutes(Style::abbreviated).unitLabel(Component::minute, 5), "m");
    EXPECT_EQ(hoursAndMinutes(Style::full).unitLabel(Component::hour, 2), "hours");
    EXPECT_EQ(hoursAndMinutes(Style::brief, "ar_EG").unitLabel(Component::hour, 1), "س");
    // The label follows the number's plural form, and 5 takes the Russian many form.
    EXPECT_EQ(hoursAndMinutes(Style::full, "ru_RU").unitLabel(Component::hour, 5), "часов");
    // No label exists in the positional style, nor for a unit outside the allowed ones.
    EXPECT_FALSE(hoursAndMinutes(Style::positional).unitLabel(Component::hour, 1));
    EXPECT_FALSE(hoursAndMinutes(Style::brief).unitLabel(Component::month, 1));
}

}  // namespace
}  // namespace platform
