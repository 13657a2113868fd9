/*
 * Checks the English texts built for windows, fasts, dates and meals by comparing whole strings.
 * The fixture pins the time zone, the locale and the current time, and the expected texts depend
 * on them: the dates are Unix seconds read as New York wall time, and the year is shown or left
 * out by comparison with the fake clock. Tables of input and expected text cover the points where
 * the wording switches, such as from minutes to half hours. A test may change the locale or the
 * clock for itself, since gtest builds a fresh fixture for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/schedules/Window.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using Style = platform::DateFormatter::Style;

// Members are built in declaration order, so the zone and locale are in place before the clock,
// and they are destroyed in reverse.
class LocalizedStringTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment environment{"America/New_York", "en_US"};
    // 2024-05-10 12:00 in New York.
    platform::testing::FakeClock clock{Date::fromTimeIntervalSince1970(1715356800)};
};

// 2024-05-02 17:00 and 21:30 in New York, and 2023-12-31 17:15.
const Date kMayTwoAtFive = Date::fromTimeIntervalSince1970(1714683600);
// 16200 seconds after kMayTwoAtFive, which gives the 4.5 hour texts further down.
const Date kMayTwoAtHalfPastNine = Date::fromTimeIntervalSince1970(1714699800);
const Date kNewYearsEve = Date::fromTimeIntervalSince1970(1704060900);
// Midnight in New York is 04:00 UTC on this date because of daylight saving time. The meal test
// adds hours to this base.
const Date kMayTwoMidnight = Date::fromTimeIntervalSince1970(1714622400);

TEST_F(LocalizedStringTest, LookupsAndFormats) {
    EXPECT_EQ(LocalizedString("widget.eating.window", ""), "Eating Window");
    // A key without an entry comes back as the text itself, so a missing translation still shows
    // something readable.
    EXPECT_EQ(LocalizedString("Not in any table", ""), "Not in any table");
    EXPECT_EQ(LocalizedString("opened.at.formatted", "5:00 pm", ""), "Opened at 5:00 pm");
    // Numbered placeholders are filled by position: %1@ takes "10 lbs" and %2@ takes "May 2".
    EXPECT_EQ(LocalizedString("%1@ on %2@", "10 lbs", "May 2", ""), "10 lbs on May 2");
    EXPECT_EQ(String::quoted("Lunch"), "“Lunch”");
    EXPECT_EQ(String::eatingWindowReopened(), "Reopened your eating window.");
    EXPECT_EQ(String::scheduleNoun(), "Schedule");
    EXPECT_EQ(String::scheduleVerb(), "Schedule");
    EXPECT_EQ(String::closeAndEdit(), "Close & Edit");
    EXPECT_EQ(String::delete_(), "Delete");
    EXPECT_EQ(String::numberOfEatingWindows(1), "1 eating window");
    EXPECT_EQ(String::numberOfPreviousEatingWindows(12), "12 previous eating windows");
}

// The region and the encoding suffix do not matter, and the plain C locale counts as English.
// Because the answer has to change within one process, it must be worked out again after LC_ALL
// changes and not kept from the first call.
TEST_F(LocalizedStringTest, IsEnglishFollowsTheLanguageCode) {
    for (const auto& [locale, english] :
         std::vector<std::pair<std::string, bool>>{{"en_US", true},
                                                   {"en_GB.UTF-8", true},
                                                   {"C", true},
                                                   {"ru_RU", false},
                                                   {"de", false}}) {
        environment.set("LC_ALL", locale);
        EXPECT_EQ(ApplicationLanguage::isEnglish(), english) << locale;
    }
}

TEST_F(LocalizedStringTest, HoursOrMinutesAtTheBoundsOfTheMinutesBand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [seconds, expected] :
         std::vector<std::pair<std::optional<double>, std::string>>{{59, "0 hours"},
                                                                    {60, "1 minute"},
                                                                    {1739, "28 minutes"},
                                                                    {1740, "½ hour"},
                                                                    {1800, "½ hour"},
                                                                    {1860, "½ hour"},
                                                                    {1861, "31 minutes"},
                                                                    {3540, "59 minutes"},
                                                                    {3541, "1 hour"},
                                                                    {5400, "1½ hours"},
                                                                    {57600, "16 hours"},
                                                                    {59400, "16½ hours"},
                                                                    {std::nullopt, "0 hours"},
                                                                    {nan, "0 hours"},
                                                                    {0, "0 hours"}}) {
        EXPECT_EQ(String::numberOfHoursForDuration(seconds, false), expected)
            << seconds.value_or(-1);
    }
    // With true as the second argument the unit stays singular whatever the number, the form
    // needed before a noun, as in "16 hour fast".
    EXPECT_EQ(String::numberOfHoursForDuration(120, true), "2 minute");
    EXPECT_EQ(String::numberOfHoursForDuration(57600, true), "16 hour");
    EXPECT_EQ(String::numberOfHours(0.5, false), "½ hour");
    // Hours go through the same minutes band: 0.75 h is 2700 s, so it reads as 45 minutes.
    EXPECT_EQ(String::numberOfHours(0.75, false), "45 minutes");
    EXPECT_EQ(String::numberOfHours(1.25, false), "1½ hours");  // halves round up
    EXPECT_EQ(String::numberOfHours(1.2, false), "1 hour");
    // This one stays in minutes however long the duration is, and 30 s is cut down to 0.
    EXPECT_EQ(String::numberOfMinutes(7200, false), "120 minutes");
    EXPECT_EQ(String::numberOfMinutes(30, true), "0 minute");
}

// Both decimal signs are accepted: ".5" and ",5" become the symbol, and ".0" and ",0" are dropped.
// At the start of the text a lone zero before the symbol goes too, and "hours" after it turns
// singular. Further on, "0.5 hours" becomes "0½ hours" with its zero and plural kept. A "|" in the
// input is removed.
TEST_F(LocalizedStringTest, HalfHourSymbolRewritesInOrder) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"0.5 hours", "½ hour"},
             {"0.5 hour", "½ hour"},
             {"2.5 hours", "2½ hours"},
             {"1.0 hour", "1 hour"},
             {"10,0 h", "10 h"},
             {"0,5 h", "½ h"},
             {"2,5 h", "2½ h"},
             {"0½", "½"},
             {"a|b", "ab"},
             {"0.5 hours, 0.5 hours", "½ hour, 0½ hours"},  // only the start is marked
             {"", ""}}) {
        EXPECT_EQ(String::usingFractionalHalfHourSymbol(text), expected) << text;
    }
}

TEST_F(LocalizedStringTest, DurationsOfWindowsAndFasts) {
    // The eating window texts keep the decimal form, "0.5 hour", while the plain window texts
    // below use the symbol, "½ hour". Both switch to minutes for short spans such as 0.75 or 0.25
    // hours.
    EXPECT_EQ(String::eatingWindowDurationHours(0.5), "0.5 hour eating window");
    EXPECT_EQ(String::eatingWindowDurationHours(8), "8 hour eating window");
    EXPECT_EQ(String::eatingWindowDurationHours(0.75), "45 minute eating window");
    EXPECT_EQ(String::eatingWindowDurationSeconds(std::nullopt), "Flexible eating window");
    EXPECT_EQ(String::eatingWindowDurationSeconds(5400), "1.5 hour eating window");
    // No window at all differs from a window without an end: the first gives "No eating window",
    // the second "Flexible eating window". The plain window text below gives "Flexible window" for
    // both.
    EXPECT_EQ(String::eatingWindowDuration(nullptr), "No eating window");
    EXPECT_EQ(String::eatingWindowDuration(std::make_shared<Window>(kMayTwoAtFive, std::nullopt)),
              "Flexible eating window");
    EXPECT_EQ(String::eatingWindowDuration(
                  std::make_shared<Window>(kMayTwoAtFive, kMayTwoAtHalfPastNine)),
              "4.5 hour eating window");

    EXPECT_EQ(String::windowDurationHours(0.5), "½ hour window");
    EXPECT_EQ(String::windowDurationHours(4.5), "4½ hour window");
    EXPECT_EQ(String::windowDurationHours(0.25), "15 minute window");
    EXPECT_EQ(String::windowDurationHours(std::nullopt), "Flexible window");
    EXPECT_EQ(String::windowDuration(nullptr), "Flexible window");
    EXPECT_EQ(String::windowDuration(std::make_shared<Window>(kMayTwoAtFive, std::nullopt)),
              "Flexible window");
    EXPECT_EQ(
        String::windowDuration(std::make_shared<Window>(kMayTwoAtFive, kMayTwoAtHalfPastNine)),
        "4½ hour window");

    using PresentationStyle = String::PresentationStyle;
    // Without a duration the style picks the wording; the compact one is the shorter.
    EXPECT_EQ(String::fastDuration(std::nullopt, PresentationStyle::compact), "Fasting");
    EXPECT_EQ(String::fastDuration(std::nullopt, String::systemPreferredPresentationStyle),
              "Currently fasting");
    EXPECT_EQ(String::fastDuration(57600, PresentationStyle::regular), "16 hour fast");
    EXPECT_EQ(String::fastDuration(59400, PresentationStyle::regular), "16.5 hour fast");
    // 58000 s is 16.11 hours and shows as 16. Fasts do not switch to minutes, so 600 s reads "0
    // hour fast" where a window would show minutes.
    EXPECT_EQ(String::fastDuration(58000, PresentationStyle::regular), "16 hour fast");
    EXPECT_EQ(String::fastDuration(600, PresentationStyle::regular), "0 hour fast");
}

TEST_F(LocalizedStringTest, DatesInUnitedStatesEnglish) {
    // The year is left out for a date in the clock's current year, here 2024, and added for
    // others, as with December 2023. That holds for the medium style as for the long one.
    EXPECT_EQ(String::itemOnDate("10 lbs", kMayTwoAtFive, Style::medium, Style::none),
              "10 lbs on May 2");
    EXPECT_EQ(String::itemOnDate("10 lbs", kMayTwoAtFive, Style::long_, Style::none),
              "10 lbs on May 2");
    EXPECT_EQ(String::itemOnDate("10 lbs", kNewYearsEve, Style::medium, Style::none),
              "10 lbs on Dec 31, 2023");
    // Without a date the item stands alone, with no dangling "on".
    EXPECT_EQ(String::itemOnDate("10 lbs", std::nullopt, Style::medium, Style::none), "10 lbs");

    EXPECT_EQ(String::timeRange(Window(kMayTwoAtFive, kMayTwoAtHalfPastNine)), "5:00 pm - 9:30 pm");
    EXPECT_EQ(String::timeRange(Window(kMayTwoAtFive, std::nullopt)), "Opened at 5:00 pm");

    // A no-break space keeps "pm" beside its time. It is written as an escape because in source it
    // looks like a plain space.
    EXPECT_EQ(dateAndTimeString(kMayTwoAtFive), "5:00\u00A0pm on May 2");
    EXPECT_EQ(dateAndTimeString(kNewYearsEve), "5:15\u00A0pm on Dec 31, 2023");

    // The same date is of another year once the clock has moved on.
    clock.set(Date::fromTimeIntervalSince1970(1735732800));  // 2025-01-01
    // The clock now reads 07:00 on January 1 in New York, so the new year has begun in local time
    // as well as in UTC.
    EXPECT_EQ(dateAndTimeString(kMayTwoAtFive), "5:00\u00A0pm on May 2, 2024");
}

// Hours 0 to 3 count as dinner, 4 to 10 as breakfast, 11 to 15 as lunch and 16 to 23 as dinner
// again.
TEST_F(LocalizedStringTest, MealPromptByHourOfTheDay) {
    for (int hour = 0; hour < 24; ++hour) {
        const char* meal = hour <= 3    ? "dinner"
                           : hour <= 10 ? "breakfast"
                           : hour <= 15 ? "lunch"
                                        : "dinner";
        // The time is the last minute of the hour, so 3:59 must still be dinner and 10:59
        // breakfast: the hour is cut off, not rounded. May 2 has no clock change in New York, so
        // adding hours to midnight gives the same wall clock hour.
        EXPECT_EQ(String::whatDidYouHaveForDinner(
                      kMayTwoMidnight.addingTimeInterval(hour * 3600.0 + 59 * 60)),
                  std::string("What did you have for ") + meal + "?")
            << hour;
    }
}

}  // namespace
}  // namespace ostrel
