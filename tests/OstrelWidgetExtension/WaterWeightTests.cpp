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

    fixture.store("appGroupTodayLog", water(WidgetFixture::at(2024, 3, 5, 0, 5)));
    EXPECT_EQ(provider.makeWaterGoal(), "2L");
    EXPECT_EQ(provider.makeWaterLog(noon), "0.5L");
    EXPECT_EQ(provider.makeWaterDonePercentage(noon), "25%");
    EXPECT_EQ(provider.makeWaterProgress(noon), 0.25);
    EXPECT_EQ(provider.makeWaterLog(std::nullopt), "");
    EXPECT_EQ(provider.makeWaterDonePercentage(std::nullopt), "0%");

    fixture.store("appGroupTodayLog", water(WidgetFixture::at(2024, 3, 4, 23, 55)));
    EXPECT_EQ(provider.makeWaterGoal(), "2L");
    EXPECT_EQ(provider.makeWaterLog(noon), "0L");
    EXPECT_EQ(provider.makeWaterDonePercentage(noon), "0%");
    EXPECT_EQ(provider.makeWaterProgress(noon), 0);

    fixture.store("appGroupTodayLog", R"({"date":1,"log":"0.5L"})");  // not a whole record
    EXPECT_EQ(provider.makeWaterGoal(), "");
}

TEST(WeightFieldsTest, AxisLabelsRangeAndHeightsFromSmallFixtures) {
    const struct {
        const char* name;
        const char* weeks;
        Labels labels;
        std::pair<double, double> range;
        Heights heights;  // in shown (reversed) order
    } cases[] = {
        {"one weight", R"([{"date":"A","weightLog":70}])", {"72", "71", "70", "69", "68"}, {68, 72}, {0.5}},
        {"60 and 68", R"([{"date":"A","weightLog":60},{"date":"B","weightLog":68}])",
         {"66", "64", "62", "60", "58"}, {58, 66}, {-0.25, 0.75}},
        {"70.4 and 82.0", R"([{"date":"A","weightLog":70.4},{"date":"B","weightLog":82.0}])",
         {"78", "75", "72", "69", "66"}, {66, 78}, {1 - (82.0 - 66) / 12, 1 - (70.4 - 66) / 12}},
        {"no weights", R"([{"date":"A"},{"date":"B","eatingPart":0.5}])", {}, {45, 65}, {std::nullopt, std::nullopt}},
        {"a gap keeps its place", R"([{"date":"A","weightLog":70},{"date":"B"},{"date":"C","weightLog":70}])",
         {"72", "71", "70", "69", "68"}, {68, 72}, {0.5, std::nullopt, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetFixture fixture;
        fixture.store("appGroupWeight", std::string(R"({"weightWeeks":)") + c.weeks + "}");
        auto provider = fixture.provider();
        EXPECT_EQ(provider.makeWeightValues(), c.labels);
        const auto heights = provider.makeWeightLogs();
        ASSERT_EQ(heights.size(), c.heights.size());
        for (std::size_t i = 0; i < heights.size(); ++i) {
            ASSERT_EQ(heights[i].has_value(), c.heights[i].has_value()) << i;
            if (heights[i]) {
                EXPECT_NEAR(*heights[i], *c.heights[i], 1e-12) << i;
            }
        }
    }
    const AppGroupWeigth record{{{"A", 70.4, {}, {}}, {"B", 82.0, {}, {}}}};
    const auto [lower, upper] = Provider::weightRange(record);
    EXPECT_NEAR(lower, 66.0, 1e-9);
    EXPECT_NEAR(upper, 78.0, 1e-9);
}

TEST(WeightFieldsTest, WeeksAreShownNewestFirstAndStayAligned) {
    WidgetFixture fixture;
    auto provider = fixture.provider();
    EXPECT_TRUE(provider.makeWeightDates().empty());
    EXPECT_TRUE(provider.makeWeightValues().empty());
    EXPECT_TRUE(provider.makeWeightLogs().empty());
    EXPECT_TRUE(provider.makeEatingParts().empty());
    EXPECT_TRUE(provider.makeFastingParts().empty());

    fixture.store("appGroupWeight", R"({"weightWeeks":[{"date":"A","weightLog":70,"eatingPart":0.1,"fastingPart":0.9},)"
                                    R"({"date":"B","fastingPart":0.7},{"date":"C","weightLog":70,"eatingPart":0.3}]})");
    EXPECT_EQ(provider.makeWeightDates(), (Labels{"C", "B", "A"}));
    EXPECT_EQ(provider.makeEatingParts(), (Heights{0.3, std::nullopt, 0.1}));
    EXPECT_EQ(provider.makeFastingParts(), (Heights{std::nullopt, 0.7, 0.9}));
    EXPECT_EQ(provider.makeWeightLogs(), (Heights{0.5, std::nullopt, 0.5}));
}

TEST(WeightFieldsTest, WeightsNoAxisCanHoldGetAFiniteAxisAndNoPoint) {
    WidgetFixture fixture;
    auto provider = fixture.provider();
    // A negative weight leaves the step at zero; weights of opposite enormous size overflow.
    fixture.store("appGroupWeight", R"({"weightWeeks":[{"date":"A","weightLog":-1},{"date":"B","weightLog":0.2}]})");
    EXPECT_EQ(provider.makeWeightValues(), (Labels{"1", "0", "-1", "-2", "-3"}));
    for (const auto& height : provider.makeWeightLogs()) {
        ASSERT_TRUE(height);
        EXPECT_TRUE(std::isfinite(*height));
    }
    fixture.store("appGroupWeight",
                  R"({"weightWeeks":[{"date":"A","weightLog":-1.7e308},{"date":"B","weightLog":1.7e308}]})");
    EXPECT_EQ(provider.makeWeightValues().size(), 5u);
    for (const auto& height : provider.makeWeightLogs()) {
        if (height) {
            EXPECT_TRUE(std::isfinite(*height));
        }
    }
}

}  // namespace
}  // namespace ostrel::widget
