/*
 * Fixes the numbering of DayOfWeek, its steps around the week, its place in the current calendar's
 * week and its JSON form. Raw values and JSON names stay the same under any locale, while order,
 * positions and localized names follow the environment. The calendar tests therefore set a
 * ScopedEnvironment first and, where needed, a ScopedFirstWeekday on top of it.
 */
#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "DateTestSupport.h"
#include "OstrelKit/foundation/DayOfWeek.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/testing/ScopedCalendar.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using D = DayOfWeek;

TEST(DayOfWeekTest, RawValuesAndStepping) {
    // Raw values run from 1 to 7; outside them there is no day, and nothing wraps.
    EXPECT_FALSE(D::fromRawValue(0));
    EXPECT_FALSE(D::fromRawValue(8));
    EXPECT_EQ(D::fromRawValue(1), D::sunday);
    EXPECT_EQ(D::fromRawValue(7), D::saturday);
    EXPECT_EQ(D::saturday.next(), D::sunday);
    // Steps wrap after seven: 8 from Monday is one full week and a day, so Tuesday.
    EXPECT_EQ(D::monday.offset(8), D::tuesday);
    EXPECT_EQ(D::monday.offset(0), D::monday);
    EXPECT_EQ(D::friday.offset(2), D::sunday);
    // The set depends on hash and equality agreeing, so that the second Monday is dropped.
    std::unordered_set<D> set{D::monday, D::monday, D::friday};
    EXPECT_EQ(set.size(), 2u);
}

// Order and positions for the first weekdays 1, 2 and 7.
TEST(DayOfWeekTest, OrderAndPositionsFollowTheFirstWeekday) {
    struct Case {
        int firstWeekday;
        std::vector<D> order;
        std::vector<int> positions;  // of Sunday ... Saturday
        D systemDefault;
    };
    const std::vector<D> sundayFirst = {D::sunday,   D::monday, D::tuesday, D::wednesday,
                                        D::thursday, D::friday, D::saturday};
    const std::vector<D> mondayFirst = {D::monday, D::tuesday,  D::wednesday, D::thursday,
                                        D::friday, D::saturday, D::sunday};
    // Order and position are separate rules. allCases starts with Sunday for 1 and with Monday for
    // 2 and also for 7, whereas the positions do follow a Saturday start: with 7, Saturday is 1
    // and Sunday 2. An index into allCases is therefore not a position.
    const Case cases[] = {
        {1, sundayFirst, {1, 2, 3, 4, 5, 6, 7}, D::sunday},
        {2, mondayFirst, {7, 1, 2, 3, 4, 5, 6}, D::monday},
        {7, mondayFirst, {2, 3, 4, 5, 6, 7, 1}, D::saturday},
    };
    platform::testing::ScopedEnvironment env("Europe/Berlin", "en_US");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstWeekday);
        platform::testing::ScopedFirstWeekday first(c.firstWeekday);
        EXPECT_EQ(D::allCases(), c.order);
        EXPECT_EQ(D::systemDefaultFirstDayInWeek(), c.systemDefault);
        for (int raw = 1; raw <= 7; ++raw) {
            const D day = *D::fromRawValue(raw);
            // The position is (raw - firstWeekday + 7) % 7 + 1. With Monday first, Sunday gives (1
            // - 2 + 7) % 7 + 1 = 7. The next check takes the way back under the same first
            // weekday.
            EXPECT_EQ(day.localizedDayInWeek(), c.positions[static_cast<std::size_t>(raw - 1)]);
            EXPECT_EQ(D::forDayInWeek(day.localizedDayInWeek()), day);
        }
        // One minute before Tuesday in Berlin is still Monday, whichever day the week starts with.
        EXPECT_EQ(D::forDate(test::local(2024, 3, 4, 23, 59)), D::monday);
    }
    // The locale's own first weekday, without a preference.
    platform::testing::ScopedEnvironment german("Europe/Berlin", "de_DE");
    EXPECT_EQ(D::systemDefaultFirstDayInWeek(), D::monday);
}

TEST(DayOfWeekDeathTest, PositionOutsideTheWeekStops) {
    // Unlike fromRawValue, which returns no value, a position outside 1 to 7 ends the process.
    EXPECT_DEATH(D::forDayInWeek(0), "Invalid day in week \\(0\\)");
    EXPECT_DEATH(D::forDayInWeek(8), "Invalid day in week \\(8\\)");
}

TEST(DayOfWeekTest, LocalizedNames) {
    // This zone is at GMT+14 and the one below at GMT-8. A name formatted from a sample date in
    // the wrong zone would slip to a neighbouring day in one of them.
    platform::testing::ScopedEnvironment env("Pacific/Kiritimati", "de_DE");
    EXPECT_EQ(D::sunday.localizedName(), "Sonntag");
    EXPECT_EQ(D::wednesday.localizedName(), "Mittwoch");
    platform::testing::ScopedEnvironment english("America/Los_Angeles", "en_US");
    EXPECT_EQ(D::saturday.localizedName(), "Saturday");
}

TEST(DayOfWeekTest, CodesByEnglishName) {
    // The German locale proves that JSON uses the English names and not localizedName.
    platform::testing::ScopedEnvironment env("UTC", "de_DE");
    platform::JSONEncoder encoder;
    platform::JSONDecoder decoder;
    const std::vector<D> week = {D::sunday,   D::monday, D::tuesday, D::wednesday,
                                 D::thursday, D::friday, D::saturday};
    const char* const kWeekJSON =
        R"(["Sunday","Monday","Tuesday","Wednesday","Thursday","Friday","Saturday"])";
    EXPECT_EQ(encoder.encode(week).stringView(), kWeekJSON);
    EXPECT_EQ(decoder.decode<std::vector<D>>(platform::Data::fromString(kWeekJSON)), week);
    EXPECT_EQ(
        decoder.decode<std::vector<D>>(platform::Data::fromString(R"(["Monday","Thursday"])")),
        (std::vector<D>{D::monday, D::thursday}));
    // Names must match in full and in case. Even "Freitag", the localized name under this locale,
    // is refused.
    for (const char* bad : {"friday", "FRIDAY", "Fri", "Freitag", ""}) {
        SCOPED_TRACE(bad);
        try {
            decoder.decode<std::vector<D>>(
                platform::Data::fromString(std::string("[\"") + bad + "\"]"));
            // Reached only if decoding did not throw; without it such a case would pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), platform::DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.context().debugDescription,
                      std::string(bad) + " is not a valid DayOfWeek");
        }
    }
    // A number is refused although 3 is a valid raw value, since JSON carries names only.
    EXPECT_THROW(decoder.decode<std::vector<D>>(platform::Data::fromString("[3]")),
                 platform::DecodingError);
}

}  // namespace
}  // namespace ostrel
