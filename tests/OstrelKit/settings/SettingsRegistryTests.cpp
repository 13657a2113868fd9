/*
 * Pins the key, the default and the value on an empty store for 59 settings, then tests defaults
 * that depend on the surroundings. The ROW macro turns a setting into a Row of text through the
 * describe overloads, registry() gathers the rows, and the first test compares them by position
 * with a table written out by hand. Some defaults come from the clock, the locale or the calendar
 * and are computed at first use, then kept until Setting::resetForTesting. A test therefore has to
 * set up its surroundings before it touches such a setting.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/settings/Settings.h"
#include "SettingsFixture.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedCalendar.h"

namespace ostrel {
namespace {

using platform::Date;
using platform::PropertyListValue;
using testing::SettingsTest;

// These overloads bring values of many types into one text form whose marks keep the kinds apart:
// 5d is a double, ".2" a raw value, quotes mean text, and "absent" means none. Pass the exact
// type: a string literal would pick this bool overload, since a pointer converts to bool before it
// converts to std::string.
std::string describe(bool v) { return v ? "true" : "false"; }
std::string describe(std::int64_t v) { return std::to_string(v); }
std::string describe(double v) {
    std::ostringstream out;
    // A stream prints six significant digits by default. That is enough for 68400, but 1234567.0
    // would come out as 1.23457e+06 and could hide a difference in the last digits.
    out << v;
    return out.str() + "d";
}
std::string describe(const std::string& v) { return "\"" + v + "\""; }
std::string describe(Date v) { return v == Date::distantPast() ? "distantPast" : v.description(); }
// Only emptiness is told apart here; two lists with different dates give the same text.
std::string describe(const std::vector<Date>& v) { return v.empty() ? "[]" : "[...]"; }
std::string describe(const platform::UnitVolume& v) { return v.symbol(); }
template <setting_detail::RawRepresentable A>
std::string describe(const A& v) {
    // If rawValue returns a temporary string, it lives until the end of this full expression, so
    // the view is still valid while it is copied.
    return "." + std::string(std::string_view(setting_detail::RawValueTraits<A>::rawValue(v)));
}
// For integer raw values both templates fit, and this one wins because its constraints include
// those of the one above and add to them. Without it the number would reach the string_view
// conversion, which does not compile.
template <setting_detail::RawRepresentable A>
requires std::is_integral_v<setting_detail::RawValueOf<A>> std::string describe(const A& v) {
    return "." + std::to_string(setting_detail::RawValueTraits<A>::rawValue(v));
}
// This has to follow the overloads for plain types such as bool and double. They have no namespace
// of their own to be searched when the template is instantiated, so only declarations above it are
// found.
template <class T>
std::string describe(const std::optional<T>& v) {
    return v ? describe(*v) : "absent";
}

struct Row {
    std::string member;
    std::string key;
    std::string defaultValue;
    // Only registry() fills this in. The initialiser lets the rows of the hand-written table leave
    // it out, since a fresh store is expected to read the default anyway.
    std::string valueOnFreshStore = {};
};

// It has to be a macro, because the member's name is needed both as text and as a call. The brace
// list is evaluated from left to right: key, default, then the value read from the store.
#define ROW(name)                                                               \
    Row {                                                                       \
#name, Setting::name().key(), describe(Setting::name().defaultValue()), \
            describe(Setting::name().value())                                   \
    }

// Each row calls its setting, so running this function fixes the computed defaults. Call it only
// once clock, locale and first weekday are in place, and keep the order in step with the table it
// is compared with.
std::vector<Row> registry() {
    return {ROW(activeFastingPlan),
            ROW(activeFastingPlanStartDate),
            ROW(activeFastingPlanActivationDate),
            ROW(lastSkipDayDate),
            ROW(socialUserId),
            ROW(basicWindowLength),
            ROW(basicWindowScheduleType),
            ROW(scheduleTime),
            ROW(fastingGoalRepeatStrategy),
            ROW(fastingGoalTargetDuration),
            ROW(planControlMode),
            ROW(manualControlStartDate),
            ROW(manualControlEndDate),
            ROW(manualControlWindowDuration),
            ROW(getReadyStartDate),
            ROW(weightGraphDateRange),
            ROW(weightGraphShowingWindows),
            ROW(weightUnit),
            ROW(hiddenWeights),
            ROW(hideWeightsEarlierThanDate),
            ROW(heightUnit),
            ROW(lastWeightLogDate),
            ROW(weightNotification),
            ROW(windowHistoryMode),
            ROW(hasSeenFastingDurationModal),
            ROW(sendWindowOpenedNotification),
            ROW(sendWindowClosedNotification),
            ROW(sendHourBeforeFastingNotification),
            ROW(sendHourBeforeWindowNotification),
            ROW(sendHalfOfFastingNotification),
            ROW(sendFiveHourReminderNotification),
            ROW(sendTenHourReminderNotification),
            ROW(firstDayOfWeek),
            ROW(userHasUsedSiriExtension),
            ROW(appleWatchIsPaired),
            ROW(watchAppIsInstalled),
            ROW(watchAppHasEverBeenInstalled),
            ROW(watchComplicationEnabled),
            ROW(skipEatingsDates),
            ROW(firstMealTime),
            ROW(lastMealTime),
            ROW(triedFastContext),
            ROW(goalContext),
            ROW(weightGoal),
            ROW(weightGoalUnit),
            ROW(planStartWithFasting),
            ROW(rateFPNumberInARow),
            ROW(prevFeedback),
            ROW(congratsScreenShownInARow),
            ROW(recommendedPlan),
            ROW(volumeUnit),
            ROW(waterGoalCups),
            ROW(waterPortion),
            ROW(waterTrackerNotification),
            ROW(challengesNotification),
            ROW(lastDayOfChallengeDate),
            ROW(endOfOnesChallengeDate),
            ROW(orderedChallengesInRecomendation),
            ROW(lastFPCompleteEventSentValue)};
}

#undef ROW

TEST_F(SettingsTest, RegistryKeysAndDefaults) {
    platform::testing::ScopedEnvironment env{"America/New_York", "en_US"};
    // This weekday gives firstDayOfWeek its expected ".2", as the en_US locale above gives
    // volumeUnit its "fl oz". Both must be set before registry() runs.
    platform::testing::ScopedFirstWeekday firstWeekday{2};
    // 2023-03-15 11:00 in New York (UTC-4); the schedule time default is that day's 15:00.
    platform::testing::FakeClock clock(Date(700585200.0));
    // The description is in UTC, so 15:00 at four hours behind becomes 19:00.
    const std::string scheduleTime = "2023-03-15 19:00:00 +0000";

    // Rows are matched by index, so a new setting needs a row at the same place in both lists, and
    // the count of 59 has to be raised in the three checks below. Keys are spelled out because
    // they do not follow from the member names: appleWatchIsPaired, for one, is kept under
    // "OLUserHasAppleWatchPaired". Changing a key would leave values already stored under the old
    // one unread.
    const std::vector<Row> expected = {
        {"activeFastingPlan", "OLOstrelactiveFastingPlan", "absent"},
        {"activeFastingPlanStartDate", "OLOstrelActiveFastingPlanStartDate", "absent"},
        {"activeFastingPlanActivationDate", "OLOstrelActiveFastingPlanActivationDate", "absent"},
        {"lastSkipDayDate", "OLOstrelLastSkipDayDate", "absent"},
        {"socialUserId", "OLOstrelSocialUserID", "absent"},
        {"basicWindowLength", "OLWindowLengthSettingPath", "5d"},
        {"basicWindowScheduleType", "OLWindowTypeSettingPath", ".0"},
        {"scheduleTime", "OLScheduleTimeSettingDatePath", scheduleTime},
        {"fastingGoalRepeatStrategy", "OLFastingGoalRepeatStrategy", ".single"},
        {"fastingGoalTargetDuration", "OLFastingGoalTargetDuration", "68400d"},
        {"planControlMode", "planControlMode", ".1"},
        {"manualControlStartDate", "manualControlStartDate", "absent"},
        {"manualControlEndDate", "manualControlEndDate", "absent"},
        {"manualControlWindowDuration", "manualControlWindowDuration", "absent"},
        {"getReadyStartDate", "getReadyStartDate", "absent"},
        {"weightGraphDateRange", "OLWeightGraphDaysInPast",
         "." + DateRange(DateRange::Kind::week).rawValue()},
        {"weightGraphShowingWindows", "OLWeightGraphShowingWindows", "true"},
        {"weightUnit", "OLWeightUnit", ".pounds"},
        {"hiddenWeights", "OLHiddenWeights", "[]"},
        {"hideWeightsEarlierThanDate", "OLHideWeightsEarlierThanDate", "distantPast"},
        {"heightUnit", "OLHeightUnit", ".feet"},
        {"lastWeightLogDate", "lastWeightLogDate", "absent"},
        {"weightNotification", "weightNotification", ".enabled"},
        {"windowHistoryMode", "OLWindowHistoryMode", ".windowDuration"},
        {"hasSeenFastingDurationModal", "OLHasSeenFastingDurationModal", "false"},
        {"sendWindowOpenedNotification", "OLSendWindowOpenedNotification", ".enabled"},
        {"sendWindowClosedNotification", "OLSendWindowClosedNotification", ".enabled"},
        {"sendHourBeforeFastingNotification", "OLSendHourBeforeFastingNotification", ".enabled"},
        {"sendHourBeforeWindowNotification", "OLSendHourBeforeWindowNotification", ".enabled"},
        {"sendHalfOfFastingNotification", "OLSendHalfOfFastingNotification", ".disabled"},
        {"sendFiveHourReminderNotification", "OLSendFiveHourReminderNotification", ".enabled"},
        {"sendTenHourReminderNotification", "OLSendTenHourReminderNotification", ".enabled"},
        {"firstDayOfWeek", "OLFirstDayOfWeek", ".2"},
        {"userHasUsedSiriExtension", "OLUserHasUsedSiriExtension", "false"},
        {"appleWatchIsPaired", "OLUserHasAppleWatchPaired", "false"},
        {"watchAppIsInstalled", "OLUserHasUsedAppleWatchApp", "false"},
        {"watchAppHasEverBeenInstalled", "OLUserHasEverUsedAppleWatchApp", "false"},
        {"watchComplicationEnabled", "OLUserHasComplicationOnWatchFace", "false"},
        {"skipEatingsDates", "", "[]"},  // a key of its own, checked below
        {"firstMealTime", "Tutorial.firstMealTime", "absent"},
        {"lastMealTime", "Tutorial.lastMealTime", "absent"},
        {"triedFastContext", "Tutorial.triedFastContext", "absent"},
        {"goalContext", "Tutorial.goalContext", "absent"},
        {"weightGoal", "TutorialWeightGoal", "absent"},
        {"weightGoalUnit", "TutorialWeightGoalUnit", ".pounds"},
        {"planStartWithFasting", "Recommendations.planStartWithFasting", "false"},
        {"rateFPNumberInARow", "Recommendations.rateFPNumberInARow", "1"},
        {"prevFeedback", "Recommendations.prevFeedback", "absent"},
        {"congratsScreenShownInARow", "Recommendations.congratsScreenShownInARow", "1"},
        {"recommendedPlan", "Recommendations.recommendedPlan", "absent"},
        {"volumeUnit", "water_tracker_volume_unit", "fl oz"},
        {"waterGoalCups", "water_tracker_goal_value", "8d"},
        {"waterPortion", "water.tracker.portion", "0"},
        {"waterTrackerNotification", "water_tracker_notification", ".enabled"},
        {"challengesNotification", "challenges_notification", ".enabled"},
        {"lastDayOfChallengeDate", "last_day_of_challenge_date", "absent"},
        {"endOfOnesChallengeDate", "end_of_once_challenge_date", "absent"},
        {"orderedChallengesInRecomendation", "challenges.orderedChallengesInRecomendation",
         "false"},
        {"lastFPCompleteEventSentValue", "last_fpcomplete_event_sent_value", "-1"},
    };
    const auto actual = registry();
    // The sizes are asserted, not merely expected, because the loop uses one index for both lists
    // and would run past the end of the shorter one.
    ASSERT_EQ(actual.size(), 59u);
    ASSERT_EQ(expected.size(), 59u);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].member);
        EXPECT_EQ(actual[i].member, expected[i].member);
        // An empty key in the table means that the text itself is not compared. The actual key
        // still goes into the set, so it must differ from the other 58.
        if (!expected[i].key.empty()) {
            EXPECT_EQ(actual[i].key, expected[i].key);
        }
        EXPECT_EQ(actual[i].defaultValue, expected[i].defaultValue);
        // A fresh store reads every default.
        EXPECT_EQ(actual[i].valueOnFreshStore, expected[i].defaultValue);
        keys.insert(actual[i].key);
    }
    EXPECT_EQ(keys.size(), 59u) << "two settings share a key";
    // A read that falls back to its default must only return it. Storing it would fix a computed
    // default, such as today's schedule time, for later runs.
    EXPECT_TRUE(store().dictionaryRepresentation().empty()) << "reading wrote something";
}

TEST_F(SettingsTest, ComputedDefaultsAreFixedAtFirstUse) {
    platform::testing::ScopedEnvironment env{"Europe/Berlin", "de_DE"};
    platform::testing::FakeClock clock(Date(700585200.0));  // 2023-03-15 16:00 in Berlin
    // This first call computes the default and fixes it. 54000 seconds after midnight is 15:00, an
    // hour before the pinned time in Berlin.
    const Date fifteen = Setting::scheduleTime().value();
    EXPECT_EQ(fifteen, normalizedAtMidnight(clock.now()).addingTimeInterval(54000));
    EXPECT_EQ(Setting::volumeUnit().value(), platform::UnitVolume::liters());
    EXPECT_EQ(Setting::firstDayOfWeek().value(), DayOfWeek::monday);

    // Past midnight, in another locale and week: the first values stay.
    clock.advance(86400);
    // This second environment lies on top of the first and is undone before it, as locals are
    // destroyed in reverse order. The rest of the test runs in New York time.
    platform::testing::ScopedEnvironment us{"America/New_York", "en_US"};
    EXPECT_EQ(Setting::scheduleTime().value(), fifteen);
    EXPECT_EQ(Setting::volumeUnit().value(), platform::UnitVolume::liters());
    EXPECT_EQ(Setting::firstDayOfWeek().value(), DayOfWeek::monday);

    // Until a test starts over.
    Setting::resetForTesting();
    // After the reset each default is computed anew from the present surroundings: 15:00 of the
    // next day in New York, fluid ounces, and a week that starts on Sunday.
    EXPECT_EQ(Setting::scheduleTime().value(),
              normalizedAtMidnight(clock.now()).addingTimeInterval(54000));
    EXPECT_EQ(Setting::volumeUnit().value(), platform::UnitVolume::fluidOunces());
    EXPECT_EQ(Setting::firstDayOfWeek().value(), DayOfWeek::sunday);
}

TEST_F(SettingsTest, VolumeUnitFollowsTheLocalesMeasurementSystem) {
    // Of these five locales only en_US and en_LR expect fluid ounces; en_GB counts as metric here
    // although it shares the language.
    for (const auto& [locale, metric] :
         std::vector<std::pair<std::string, bool>>{{"en_US", false},
                                                   {"en_GB", true},
                                                   {"de_DE", true},
                                                   {"ja_JP", true},
                                                   {"en_LR", false}}) {
        platform::testing::ScopedEnvironment env{"UTC", locale};
        // Without a reset in each pass, the unit computed for the first locale would stay and the
        // metric rows would fail.
        Setting::resetForTesting();
        EXPECT_EQ(Setting::volumeUnit().defaultValue(),
                  metric ? platform::UnitVolume::liters() : platform::UnitVolume::fluidOunces())
            << locale;
    }
}

TEST_F(SettingsTest, RegistryEdgeCases) {
    // Saturday is made the default because no stored value below names it, so reading it proves a
    // fallback.
    platform::testing::ScopedFirstWeekday firstWeekday{7};
    put("kilograms", "OLWeightUnit");
    EXPECT_EQ(Setting::weightUnit().value(), WeightUnit::kilograms);
    put("Kilograms", "OLWeightUnit");
    EXPECT_EQ(Setting::weightUnit().value(), WeightUnit::pounds);

    // These are the nearest numbers outside the range 1 to 7, one on each side.
    for (int bad : {0, 8}) {
        put(bad, "OLFirstDayOfWeek");
        EXPECT_EQ(Setting::firstDayOfWeek().value(), DayOfWeek::saturday);
    }
    put(2, "OLFirstDayOfWeek");
    EXPECT_EQ(Setting::firstDayOfWeek().value(), DayOfWeek::monday);

    // Each of the three gets a value first, so the missing keys further down show that the empty
    // updates removed something.
    Setting::activeFastingPlan().update(FastingPlan::leangainsDiet);
    Setting::activeFastingPlanStartDate().update(Date(1));
    Setting::lastSkipDayDate().update(Date(2));
    Setting::activeFastingPlan().update(std::nullopt);
    Setting::activeFastingPlanStartDate().update(std::nullopt);
    Setting::lastSkipDayDate().update(std::nullopt);
    // Clearing a setting must take out its own key and nothing else: the weight unit stored at the
    // start of the test is still there.
    EXPECT_TRUE(store().dictionaryRepresentation().count("OLWeightUnit"));
    EXPECT_FALSE(stored("OLOstrelactiveFastingPlan"));
    EXPECT_FALSE(stored("OLOstrelActiveFastingPlanStartDate"));
    EXPECT_FALSE(stored("OLOstrelLastSkipDayDate"));

    // Two settings are written in turn and read after each other's updates, which shows that they
    // do not share a key: the date outlasts the flag, and the flag outlasts the emptied list.
    Setting::skipEatingsDates().update(std::vector<Date>{Date(10)});
    Setting::planStartWithFasting().update(true);
    EXPECT_EQ(Setting::skipEatingsDates().value(), std::vector<Date>{Date(10)});
    Setting::skipEatingsDates().update(std::vector<Date>{});
    EXPECT_TRUE(Setting::planStartWithFasting().value());

    Setting::recommendedPlan().update(Plan::omad);
    // Raw values appear as literals from here on. A round trip through the setting would still
    // pass if a case were renumbered or renamed, but values already in a store would then mean
    // something else.
    EXPECT_EQ(stored("Recommendations.recommendedPlan"), PropertyListValue(std::int64_t{10}));
    Setting::planControlMode().update(PlanControlMode::auto_);
    EXPECT_EQ(stored("planControlMode"), PropertyListValue(std::int64_t{0}));
    Setting::fastingGoalRepeatStrategy().update(ScheduleType::RepeatStrategy::repeating);
    EXPECT_EQ(stored("OLFastingGoalRepeatStrategy"), PropertyListValue("repeating"));
}

}  // namespace
}  // namespace ostrel
