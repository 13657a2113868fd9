/*
 * Checks the water and weight values a widget provider derives from JSON records in the app
 * group's store. Each case builds a WidgetFixture, stores a record under "appGroupTodayLog" or
 * "appGroupWeight", and compares what the provider's make methods return. The provider may be
 * created before the record is stored, so these methods have to see later writes. Weight results
 * are parallel lists: one index means the same week in the dates, heights, eating parts and
 * fasting parts. Calendar times depend on the fixture's zone, so the fixture must exist before
 * WidgetFixture::at is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"

namespace ostrel::widget {
namespace {

using platform::Date;
using testing::number;
using testing::WidgetFixture;
using Heights = std::vector<std::optional<CGFloat>>;
using Labels = std::vector<std::string>;

// Only the date varies; the other values are fixed so that a changed result can come only from
// which day the record belongs to.
std::string water(Date date) {
    return R"({"date":)" + number(date) +
           R"(,"log":"0.5L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"25%","progress":0.25,)"
           R"("cups":2,"cupPortion":250,"volume":0.5,"lastChangeDate":0})";
}

TEST(WaterFieldsTest, TodaysLogIsShownAndAnotherDaysStartsAgain) {
    WidgetFixture fixture;
    auto provider = fixture.provider();
    const Date noon = WidgetFixture::at(2024, 3, 5, 12);

    EXPECT_EQ(provider.makeWaterGoal(), "");
    EXPECT_EQ(provider.makeWaterLog(noon), "");
    EXPECT_EQ(provider.makeWaterDonePercentage(noon), "0%");
    EXPECT_EQ(provider.makeWaterProgress(noon), 0);

    // Five minutes past midnight on the same day as noon, so the record still counts as today's.
    fixture.store("appGroupTodayLog", water(WidgetFixture::at(2024, 3, 5, 0, 5)));
    EXPECT_EQ(provider.makeWaterGoal(), "2L");
    EXPECT_EQ(provider.makeWaterLog(noon), "0.5L");
    EXPECT_EQ(provider.makeWaterDonePercentage(noon), "25%");
    EXPECT_EQ(provider.makeWaterProgress(noon), 0.25);
    // Without a date there is no day to match, so even a stored record gives an empty log and zero
    // percent.
    EXPECT_EQ(provider.makeWaterLog(std::nullopt), "");
    EXPECT_EQ(provider.makeWaterDonePercentage(std::nullopt), "0%");

    // This is only 12 hours and 5 minutes before noon but on the previous calendar day. A rule
    // based on less than 24 hours having passed would wrongly keep the old log.
    fixture.store("appGroupTodayLog", water(WidgetFixture::at(2024, 3, 4, 23, 55)));
    EXPECT_EQ(provider.makeWaterGoal(), "2L");
    // The reset log is "0L" and not empty: the goal and unit outlive the day, while the amount
    // drunk does not.
    EXPECT_EQ(provider.makeWaterLog(noon), "0L");
    EXPECT_EQ(provider.makeWaterDonePercentage(noon), "0%");
    EXPECT_EQ(provider.makeWaterProgress(noon), 0);

    fixture.store("appGroupTodayLog", R"({"date":1,"log":"0.5L"})");  // not a whole record
    EXPECT_EQ(provider.makeWaterGoal(), "");
}

TEST(WeightFieldsTest, AxisLabelsRangeAndHeightsFromSmallFixtures) {
    const struct {
        const char* name;
        // A JSON array, pasted unchanged as the value of weightWeeks.
        const char* weeks;
        Labels labels;
        std::pair<double, double> range;
        Heights heights;  // in shown (reversed) order
    } cases[] = {
        {"one weight",
         R"([{"date":"A","weightLog":70}])",
         {"72", "71", "70", "69", "68"},
         {68, 72},
         {0.5}},
        {"60 and 68",
         R"([{"date":"A","weightLog":60},{"date":"B","weightLog":68}])",
         {"66", "64", "62", "60", "58"},
         {58, 66},
         {-0.25, 0.75}},
        {"70.4 and 82.0",
         R"([{"date":"A","weightLog":70.4},{"date":"B","weightLog":82.0}])",
         {"78", "75", "72", "69", "66"},
         {66, 78},
         {1 - (82.0 - 66) / 12, 1 - (70.4 - 66) / 12}},
        {"no weights",
         R"([{"date":"A"},{"date":"B","eatingPart":0.5}])",
         {},
         {45, 65},
         {std::nullopt, std::nullopt}},
        {"a gap keeps its place",
         R"([{"date":"A","weightLog":70},{"date":"B"},{"date":"C","weightLog":70}])",
         {"72", "71", "70", "69", "68"},
         {68, 72},
         {0.5, std::nullopt, 0.5}},
    };
    // A height is the fraction of the axis measured down from its top: 1 - (weight - lower) /
    // (upper - lower). For 60 and 68 on the axis 58 to 66, 68 gives 1 - 10/8 = -0.25 and 60 gives
    // 1 - 2/8 = 0.75. Heights may therefore leave 0 to 1, and callers must not assume that the
    // heaviest week fits under the top label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetFixture fixture;
        fixture.store("appGroupWeight", std::string(R"({"weightWeeks":)") + c.weeks + "}");
        auto provider = fixture.provider();
        EXPECT_EQ(provider.makeWeightValues(), c.labels);
        // The chart's older places that the record does not reach come first, empty.
        Heights expected(5 - c.heights.size());
        // The padding size is an unsigned subtraction, so a case may list at most five heights.
        expected.insert(expected.end(), c.heights.begin(), c.heights.end());
        const auto heights = provider.makeWeightLogs();
        ASSERT_EQ(heights.size(), expected.size());
        for (std::size_t i = 0; i < heights.size(); ++i) {
            // Presence must agree before either side is dereferenced below.
            ASSERT_EQ(heights[i].has_value(), expected[i].has_value()) << i;
            if (heights[i]) {
                EXPECT_NEAR(*heights[i], *expected[i], 1e-12) << i;
            }
        }
    }
    // Calls weightRange directly, without the store or JSON. The comparison allows a small error
    // because 70.4 has no exact binary form.
    const AppGroupWeigth record{{{"A", 70.4, {}, {}}, {"B", 82.0, {}, {}}}};
    const auto [lower, upper] = Provider::weightRange(record);
    EXPECT_NEAR(lower, 66.0, 1e-9);
    EXPECT_NEAR(upper, 78.0, 1e-9);
}

TEST(WeightFieldsTest, WeeksAreShownNewestFirstAndStayAligned) {
    WidgetFixture fixture;
    auto provider = fixture.provider();
    // With nothing stored the lists are empty, unlike a stored record with no weeks, which gives
    // five blank places.
    EXPECT_TRUE(provider.makeWeightDates().empty());
    EXPECT_TRUE(provider.makeWeightValues().empty());
    EXPECT_TRUE(provider.makeWeightLogs().empty());
    EXPECT_TRUE(provider.makeEatingParts().empty());
    EXPECT_TRUE(provider.makeFastingParts().empty());

    fixture.store(
        "appGroupWeight",
        R"({"weightWeeks":[{"date":"A","weightLog":70,"eatingPart":0.1,"fastingPart":0.9},)"
        R"({"date":"B","fastingPart":0.7},{"date":"C","weightLog":70,"eatingPart":0.3}]})");
    constexpr std::nullopt_t none = std::nullopt;
    // The stored order is reversed, so A, stored first, lands at index 4. B has only a fasting
    // part: its date and 0.7 sit at index 3, while the eating and weight lists hold an empty value
    // there instead of closing up.
    EXPECT_EQ(provider.makeWeightDates(), (Labels{"", "", "C", "B", "A"}));
    EXPECT_EQ(provider.makeEatingParts(), (Heights{none, none, 0.3, none, 0.1}));
    EXPECT_EQ(provider.makeFastingParts(), (Heights{none, none, none, 0.7, 0.9}));
    EXPECT_EQ(provider.makeWeightLogs(), (Heights{none, none, 0.5, none, 0.5}));
}

TEST(WeightFieldsTest, TheChartGetsTheFiveMostRecentWeeksWithEmptyPlacesBefore) {
    // Weeks are stored most recent first; w0, the latest, weighs 70 and each older one 3 more.
    const auto weeks = [](int count) {
        // Three weeks, for example, weigh 70, 73 and 76, and the separator is left out before the
        // first so that the JSON stays valid.
        std::string json = R"({"weightWeeks":[)";
        for (int i = 0; i < count; ++i) {
            json += (i ? "," : "") + std::string(R"({"date":"w)") + std::to_string(i) +
                    R"(","weightLog":)" + std::to_string(70 + 3 * i) +
                    R"(,"eatingPart":0.5,"fastingPart":0.5})";
        }
        return json + "]}";
    };
    // The largest record runs to w4999 at 70 + 3 * 4999 = 15067, yet it must give the same axis as
    // five weeks, whose weights end at 82.
    const struct {
        int weeks;
        Labels dates;
        Labels values;
    } cases[] = {
        {0, {"", "", "", "", ""}, {}},
        {1, {"", "", "", "", "w0"}, {"72", "71", "70", "69", "68"}},
        {2, {"", "", "", "w1", "w0"}, {"72", "71", "70", "69", "68"}},
        {5, {"w4", "w3", "w2", "w1", "w0"}, {"80", "76", "72", "68", "64"}},
        // Older weeks neither take a place nor widen the axis (all six would give 84 to 60).
        {6, {"w4", "w3", "w2", "w1", "w0"}, {"80", "76", "72", "68", "64"}},
        {5000, {"w4", "w3", "w2", "w1", "w0"}, {"80", "76", "72", "68", "64"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weeks);
        WidgetFixture fixture;
        fixture.store("appGroupWeight", weeks(c.weeks));
        auto provider = fixture.provider();
        EXPECT_EQ(provider.makeWeightDates(), c.dates);
        EXPECT_EQ(provider.makeWeightValues(), c.values);
        const auto heights = provider.makeWeightLogs();
        const auto eating = provider.makeEatingParts();
        const auto fasting = provider.makeFastingParts();
        ASSERT_EQ(heights.size(), 5u);
        ASSERT_EQ(eating.size(), 5u);
        ASSERT_EQ(fasting.size(), 5u);
        for (std::size_t place = 0; place < 5; ++place) {
            // Each generated week carries all of its values, so a place with a date must be filled
            // in all three lists and a place without one in none.
            const bool filled = !c.dates[place].empty();
            EXPECT_EQ(heights[place].has_value(), filled) << place;
            EXPECT_EQ(eating[place].has_value(), filled) << place;
            EXPECT_EQ(fasting[place].has_value(), filled) << place;
        }
    }
}

// Weights from 0 to 1000 are accepted, both ends included. 1e308 is still a finite double, so a
// check for finiteness alone would let it through and stretch the axis beyond use.
TEST(WeightFieldsTest, AWeightNoBodyHasIsAbsentAndTheOtherValuesStillShow) {
    const struct {
        const char* weight;
        bool shown;
    } cases[] = {
        {"1e308", false}, {"-1.7e308", false}, {"-1", false},  {"1000.5", false},
        {"0", true},      {"1000", true},      {"64.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        WidgetFixture fixture;
        fixture.store("appGroupWeight",
                      std::string(R"({"weightWeeks":[{"date":"B","weightLog":)") + c.weight +
                          R"(,"eatingPart":0.25,"fastingPart":0.5},{"date":"A","weightLog":70}]})");
        auto provider = fixture.provider();
        const auto heights = provider.makeWeightLogs();
        ASSERT_EQ(heights.size(), 5u);
        // The week under test is stored first and so takes the last place, index 4; the normal
        // week of 70 is at index 3.
        EXPECT_EQ(heights[4].has_value(), c.shown);
        // The other week, the labels, the axis and the bars are there either way.
        EXPECT_EQ(provider.makeWeightDates(), (Labels{"", "", "", "A", "B"}));
        ASSERT_TRUE(heights[3]);
        EXPECT_TRUE(std::isfinite(*heights[3]));
        const auto labels = provider.makeWeightValues();
        ASSERT_EQ(labels.size(), 5u);
        // A short label shows that no huge number reached the axis, since 1e308 written in plain
        // digits takes over 300 characters.
        for (const auto& label : labels) EXPECT_LE(label.size(), 5u) << label;
        if (!c.shown) {
            // A refused weight leaves the axis as if 70 were the only one, the same labels as in
            // the "one weight" case above.
            EXPECT_EQ(labels, (Labels{"72", "71", "70", "69", "68"}));
        }
        EXPECT_EQ(provider.makeEatingParts()[4], 0.25);
        EXPECT_EQ(provider.makeFastingParts()[4], 0.5);
    }
}

}  // namespace
}  // namespace ostrel::widget
