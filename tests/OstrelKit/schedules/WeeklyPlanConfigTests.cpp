/*
 * Covers a plan that maps days of the week to a start time, a length and an on/off state: its
 * defaults, equality and JSON form. The defaults take the start from a first meal time, supplied
 * by a source passed in or, without one, by the stored setting. With no meal time set, the days
 * start at 9:00. The fixture fixes the zone and locale, because the hour checks read dates back
 * through the current calendar.
 */
#include <gtest/gtest.h>

#include "OstrelKit/schedules/WeeklyPlanConfig.h"
#include "OstrelKit/settings/Settings.h"
#include "ScheduleTestSupport.h"
#include "platform/coding/CodingErrors.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Calendar;
using platform::Date;
using schedule_testing::at;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;
using DayConfig = WeeklyPlanConfig::DayConfig;

class WeeklyPlanConfigTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment env_{"Europe/Berlin", "en_US"};
};

TEST_F(WeeklyPlanConfigTest, DefaultsWithoutAFirstMealTime) {
    int reads = 0;
    const FirstMealTimeSource unset = [&] {
        ++reads;
        return std::optional<Date>();
    };
    const auto config = WeeklyPlanConfig::default_(Plan::manual, unset);
    // The source is asked once for each of the seven days, not once for the whole plan, so a
    // source with side effects or a high cost runs seven times.
    EXPECT_EQ(reads, 7);
    ASSERT_EQ(config.days.size(), 7u);
    const Calendar calendar = Calendar::current();
    for (const auto& [day, dayConfig] : config.days) {
        SCOPED_TRACE(day.englishName());
        EXPECT_EQ(dayConfig.durationH, 10.0);
        EXPECT_FALSE(dayConfig.isEnabled);
        EXPECT_EQ(calendar.component(Calendar::Component::hour, dayConfig.fromTime), 9);
        EXPECT_EQ(calendar.component(Calendar::Component::minute, dayConfig.fromTime), 0);
        EXPECT_EQ(calendar.component(Calendar::Component::hour, dayConfig.tillTime()), 19);
        // Ten hours from 9:00 ends at 19:00, so both ends have to fall on the same calendar day.
        EXPECT_TRUE(
            calendar.isDate(dayConfig.fromTime, dayConfig.tillTime(), Calendar::Component::day));
    }
    // The plan passed in does not influence the defaults: manual and omad give equal
    // configurations.
    EXPECT_EQ(config, WeeklyPlanConfig::default_(Plan::omad, unset));
}

TEST_F(WeeklyPlanConfigTest, DefaultsFollowTheFirstMealTime) {
    const Date firstMeal = at(2024, 3, 4, 7, 30);
    const auto config =
        WeeklyPlanConfig::default_(Plan::omad, [&] { return std::optional(firstMeal); });
    for (const auto& [day, dayConfig] : config.days) {
        // The meal date is taken over whole, not moved to each weekday: all entries start on 4
        // March at 7:30 and end at 17:30 that day. Only the time of day differs in meaning from
        // one entry to the next by its key.
        EXPECT_EQ(dayConfig.fromTime, firstMeal);
        EXPECT_EQ(dayConfig.tillTime(), firstMeal.addingTimeInterval(10 * 3600));
    }
}

// Without a source the defaults come from the stored setting itself.
TEST_F(WeeklyPlanConfigTest, DefaultsReadTheFirstMealTimeSetting) {
    platform::testing::ScopedDataHome home;
    // The data home is swapped before the reset, so the setting starts out unset here. The reset
    // at the end keeps the 7:30 value from reaching later tests.
    Setting::resetForTesting();
    const Calendar calendar = Calendar::current();
    const auto unset = WeeklyPlanConfig::default_(Plan::daily);
    ASSERT_EQ(unset.days.size(), 7u);
    for (const auto& [day, dayConfig] : unset.days) {
        EXPECT_EQ(calendar.component(Calendar::Component::hour, dayConfig.fromTime), 9);
        EXPECT_EQ(calendar.component(Calendar::Component::minute, dayConfig.fromTime), 0);
    }

    const Date firstMeal = at(2024, 3, 4, 7, 30);
    Setting::firstMealTime().update(firstMeal);
    const auto set = WeeklyPlanConfig::default_(Plan::manual);
    ASSERT_EQ(set.days.size(), 7u);
    for (const auto& [day, dayConfig] : set.days) {
        EXPECT_EQ(dayConfig.fromTime, firstMeal);
        EXPECT_FALSE(dayConfig.isEnabled);
    }
    // The single-day default reads the same setting, so it gives 7:30 as long as the reset below
    // has not run.
    EXPECT_EQ(DayConfig::default_(), (DayConfig{10.0, firstMeal, false}));
    Setting::resetForTesting();
}

TEST_F(WeeklyPlanConfigTest, Equality) {
    const DayConfig on{8, Date(100), true};
    const DayConfig off{8, Date(100), false};
    EXPECT_NE(on, off);
    WeeklyPlanConfig a;
    a.days.emplace(DayOfWeek::friday, on);
    a.days.emplace(DayOfWeek::monday, off);
    // The same two days go in the other way round, since insertion order must not count in the
    // comparison.
    WeeklyPlanConfig b;
    b.days.emplace(DayOfWeek::monday, off);
    b.days.emplace(DayOfWeek::friday, on);
    EXPECT_EQ(a, b);
    b.days.erase(DayOfWeek::friday);
    EXPECT_NE(a, b);
}

TEST_F(WeeklyPlanConfigTest, JSONForm) {
    WeeklyPlanConfig config;
    config.days.emplace(DayOfWeek::tuesday, DayConfig{8.5, Date(731000000), true});
    // Days are written as one flat array in which a day name is followed by its configuration, not
    // as an object keyed by name. Code that reads this form has to take the elements in pairs.
    const std::string iso =
        R"({"days":["Tuesday",{"durationH":8.5,"fromTime":"2024-03-01T15:33:20Z","isEnabled":true}]})";
    EXPECT_EQ(toJSON(config, true), iso);
    EXPECT_EQ(toJSON(config),
              R"({"days":["Tuesday",{"durationH":8.5,"fromTime":731000000,"isEnabled":true}]})");
    EXPECT_EQ(fromJSON<WeeklyPlanConfig>(iso, true), config);
    EXPECT_TRUE(fromJSON<WeeklyPlanConfig>(R"({"days":[]})").days.empty());

    // Each text breaks one rule: isEnabled is missing, the day name is in lower case, a name has
    // no configuration after it, or the days key is absent. An empty array, by contrast, is a
    // valid plan without days.
    for (const char* json :
         {R"({"days":["Tuesday",{"durationH":1,"fromTime":0}]})",
          R"({"days":["tuesday",{"durationH":1,"fromTime":0,"isEnabled":true}]})",
          R"({"days":["Tuesday"]})", R"({})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(fromJSON<WeeklyPlanConfig>(json), platform::DecodingError);
    }
}

}  // namespace
}  // namespace ostrel
