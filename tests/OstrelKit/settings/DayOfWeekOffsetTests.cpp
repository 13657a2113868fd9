/*
 * Checks how many days into its week a date falls, counted from a stored first weekday or, with
 * none stored, from the calendar's.
 */
#include <gtest/gtest.h>

#include "OstrelKit/settings/DayOfWeekOffset.h"
#include "SettingsFixture.h"
#include "platform/testing/ScopedCalendar.h"

namespace ostrel {
namespace {

using platform::Date;

// Sunday 2023-03-12, 12:00 in New York (16:00 UTC).
constexpr double kSundayNoon = 700329600.0;

class DayOfWeekOffsetTest : public testing::SettingsTest {};

TEST_F(DayOfWeekOffsetTest, OffsetsForEachFirstDay) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    // Weekday offsets Sunday...Saturday for each stored first day.
    const struct {
        int firstDay;
        int offsets[7];
    } cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6}},
        {2, {6, 0, 1, 2, 3, 4, 5}},
        {7, {1, 2, 3, 4, 5, 6, 0}},
    };
    for (const auto& c : cases) {
        put(c.firstDay, "OLFirstDayOfWeek");
        for (int day = 0; day < 7; ++day) {
            // Weekdays count from 1 for Sunday, so with first day 2 Sunday gives (1 - 2 + 7) % 7 =
            // 6. Starting at noon keeps each 86400-second step on the next weekday.
            EXPECT_EQ(dayOfWeekOffset(Date(kSundayNoon + 86400.0 * day)), c.offsets[day])
                << "first day " << c.firstDay << ", weekday " << day + 1;
        }
    }
}

TEST_F(DayOfWeekOffsetTest, WithNothingStoredTheCalendarsFirstWeekdayCounts) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    platform::testing::ScopedFirstWeekday monday{2};
    // Sunday closes a week that starts on Monday, hence 6, and the day after opens the next one.
    EXPECT_EQ(dayOfWeekOffset(Date(kSundayNoon)), 6);
    EXPECT_EQ(dayOfWeekOffset(Date(kSundayNoon + 86400)), 0);
}

}  // namespace
}  // namespace ostrel
