/*
 * Holds the moving average to seven calendar days rather than to seven values or to multiples of
 * 24 hours. Short value lists become chart points, go through WeightManager and come back as
 * averages set against hand-worked ones. Other tests set TZ to zones with clock changes and check
 * the day span and the averages there. A randomised test runs the movingAverage template directly
 * and compares it with a plain recount over the same days.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "OstrelKit/weight/DayCalendar.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightMovingAverage.h"
#include "tests/OstrelKit/weight/WeightChartTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;
using testing::civilDay;
using testing::Point;
using Values = std::vector<std::optional<double>>;

// Points for consecutive days ending on the reference day, oldest first.
std::vector<Point> consecutiveDays(const Values& values) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
        Point point;
        // Three values get daysAgo 2, 1 and 0. The subtraction cannot wrap, because i is below
        // size() whenever the body runs and an empty list never enters the loop.
        point.daysAgo = static_cast<std::int64_t>(values.size() - 1 - i);
        point.weight = values[i];
        points.push_back(point);
    }
    return points;
}

Values averagesOf(const std::vector<Point>& points) {
    Values averages;
    for (const auto& point : points) averages.push_back(point.weightMovingAverage);
    return averages;
}

class MovingAverageTest : public testing::WeightStoreTest {};

TEST_F(MovingAverageTest, AveragesOverSevenCalendarDays) {
    const auto n = std::nullopt;
    struct Case {
        std::string name;
        Values values;  // one per consecutive day, oldest first
        Values averages;
    };
    // In the ten-day row the eighth day averages 2 to 8, 35 / 7 = 5, since the first day has left
    // the window. A day without a value gets no average but still takes up its place: 70 and 72
    // six days apart give 71, while seven days apart they no longer meet. These means are exact in
    // binary, so plain equality holds.
    const std::vector<Case> cases = {
        {"ten days", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6, 7}},
        {"D and D+6 share a window", {70, n, n, n, n, n, 72}, {70, n, n, n, n, n, 71}},
        {"D+7 drops D", {70, n, n, n, n, n, n, 72}, {70, n, n, n, n, n, n, 72}},
        {"a day without value keeps the window", {70, n, 74}, {70, n, 72}},
        {"single", {64.5}, {64.5}},
        {"empty", {}, {}},
    };
    const Date reference = local(2024, 6, 15, 9);
    for (const auto& c : cases) {
        const auto result =
            WeightManager::chartPointsWithMovingAverage(consecutiveDays(c.values), 7, reference);
        EXPECT_EQ(averagesOf(result), c.averages) << c.name;
        // Stops the test on a size mismatch, since the loop below indexes both lists by i.
        ASSERT_EQ(result.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < result.size(); ++i)
            EXPECT_EQ(result[i].weight, c.values[i]) << c.name << " keeps the weight";
    }
}

TEST_F(MovingAverageTest, APresentAverageIsAveragedInsteadOfTheWeight) {
    auto points = consecutiveDays({80, 90});
    // The first point now has weight 80 and average 70. The second day gives (70 + 90) / 2 = 80;
    // taking the weight instead would give 85.
    points[0].weightMovingAverage = 70;
    const auto result = WeightManager::chartPointsWithMovingAverage(points, 7, local(2024, 6, 15));
    EXPECT_EQ(averagesOf(result), (Values{70, 80}));
}

TEST_F(MovingAverageTest, DailyRecordsGiveTheirDateAndAverage) {
    const Date d = local(2024, 3, 1);
    // 1 and 2 March share a window, (81 + 83) / 2 = 82. The window of 9 March starts on 3 March,
    // so 90 stands alone.
    const testing::Weights daily = {testing::weightOn(d, 81),
                                    testing::weightOn(local(2024, 3, 2), 83),
                                    testing::weightOn(local(2024, 3, 9), 90)};
    const auto result = WeightManager::dailyWeightsWithMovingAverage(daily, 7);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], (std::pair<Date, std::optional<double>>(d, 81.0)));
    EXPECT_EQ(result[1].second, 82.0);
    EXPECT_EQ(result[2].first, local(2024, 3, 9));
    EXPECT_EQ(result[2].second, 90.0);
}

// Spans in calendar days, both ends counted, whatever the hour and the clock changes between.
TEST_F(MovingAverageTest, SpanCountsCalendarDaysAcrossClockChanges) {
    struct Case {
        const char* zone;
        int year, month, day;  // the first of seven consecutive days holding a change
    };
    for (const Case c :
         {Case{"America/New_York", 2024, 3, 7}, Case{"America/New_York", 2024, 10, 31},
          Case{"Europe/Berlin", 2024, 3, 28}, Case{"Europe/Berlin", 2024, 10, 24}}) {
        environment_.set("TZ", c.zone);
        // From 23:59 on the first day to 00:01 on the seventh only about five times 24 hours pass,
        // so a span taken from elapsed time would fall short of 7. Some day numbers run past the
        // end of the month, such as 31 October plus 6, and the test relies on local to carry them
        // over.
        const Date first = local(c.year, c.month, c.day, 23, 59);
        const Date seventh = local(c.year, c.month, c.day + 6, 0, 1);
        EXPECT_EQ(WeightManager::movingAverageWindowSpan({first, seventh}), 7) << c.zone;
        EXPECT_EQ(WeightManager::movingAverageWindowSpan({first}), 1) << c.zone;
        EXPECT_EQ(
            WeightManager::movingAverageWindowSpan({first, local(c.year, c.month, c.day + 7)}), 8)
            << c.zone;
        // Six ones and an 8 average 14 / 7 = 2. Losing the first day would give 13 / 6, about
        // 2.17.
        Values values(7, 1.0);
        values.back() = 8.0;
        auto points = consecutiveDays(values);
        const auto result = WeightManager::chartPointsWithMovingAverage(
            points, 7, local(c.year, c.month, c.day + 6, 12));
        EXPECT_EQ(result.back().weightMovingAverage, 2.0) << c.zone << ": all seven kept";
    }
    EXPECT_EQ(WeightManager::movingAverageWindowSpan({}), 0);
}

// Random times across a year of clock changes, several or no values a day: every value's
// average is the mean of the values of its own civil day and the six before, as the C
// library reads the zone.
TEST_F(MovingAverageTest, MatchesAnIndependentCivilDayComputation) {
    struct Item {
        Date date;
        std::optional<double> value;
    };
    // The fixed seed brings a failing series back on the next run with the same standard library.
    std::mt19937 random(20240310);
    for (const char* zone : {"America/New_York", "Europe/Berlin"}) {
        environment_.set("TZ", zone);
        const DayCalendar calendar;
        for (int series = 0; series < 20; ++series) {
            std::vector<Item> items;
            double at = test::utc(2023, 12, 1).timeIntervalSinceReferenceDate();
            const int count = std::uniform_int_distribution<int>(1, 400)(random);
            for (int i = 0; i < count; ++i) {
                // Steps from minutes to nine days, so windows hold from one item to many.
                at += std::exponential_distribution<double>(1.0 / 86400.0)(random) * 0.9 + 60;
                std::optional<double> value;
                if (std::bernoulli_distribution(0.8)(random))
                    value = std::uniform_real_distribution<double>(40, 160)(random);
                items.push_back({Date(at), value});
            }
            const auto averages = movingAverage(
                items, 7, calendar, [](const Item& item) { return item.date; },
                [](const Item& item) { return item.value; },
                [](const Item&, std::optional<double> average) { return average; });
            ASSERT_EQ(averages.size(), items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!items[i].value) {
                    EXPECT_FALSE(averages[i].has_value());
                    continue;
                }
                const long day = civilDay(items[i].date);
                double sum = 0;
                int n = 0;
                // The recount stops at j = i, so a value logged later on the same day does not
                // count towards an earlier one. Summing afresh for each item keeps rounding errors
                // of one window out of the next.
                for (std::size_t j = 0; j <= i; ++j) {
                    const long other = civilDay(items[j].date);
                    if (items[j].value && other >= day - 6 && other <= day) {
                        sum += *items[j].value;
                        ++n;
                    }
                }
                ASSERT_TRUE(averages[i].has_value());
                EXPECT_DOUBLE_EQ(*averages[i], sum / n)
                    << zone << " series " << series << " item " << i << " at "
                    << items[i].date.description();
            }
        }
    }
}

TEST_F(MovingAverageTest, AnOverflowingMeanIsNoAverage) {
    // 1e308 + 1e308 exceeds the largest double and becomes infinity, which has to come back as no
    // average. The third day gets none either, because its window still holds both large values.
    const auto result = WeightManager::chartPointsWithMovingAverage(
        consecutiveDays({1e308, 1e308, 5}), 7, local(2024, 6, 15));
    EXPECT_EQ(averagesOf(result), (Values{1e308, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace ostrel
