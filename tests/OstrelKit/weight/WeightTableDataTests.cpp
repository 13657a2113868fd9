#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/weight/WeightManager.h"
#include "tests/OstrelKit/weight/WeightChartTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;
using testing::Rows;
using testing::weightOn;
using testing::Weights;

class WeightTableDataTest : public testing::WeightChartTest {
  protected:
    static Date day(int d, int hour = 12, int minute = 0) {
        return local(2024, 6, 15 - d, hour, minute);
    }
    Date reference() const { return clock_.now(); }

    static std::vector<std::optional<double>> averagesOf(const Rows& rows) {
        std::vector<std::optional<double>> averages;
        for (const auto& row : rows) averages.push_back(row->average());
        return averages;
    }
};

TEST_F(WeightTableDataTest, OneDayOfWeightsCarriesItsMeanOnTheNewest) {
    const auto rows =
        table({weightOn(day(2, 8), 80.0), weightOn(day(2, 20), 82.5), weightOn(day(2, 12), 81.0)},
              reference());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->date(), day(2, 20));
    EXPECT_EQ(rows[1]->date(), day(2, 12));
    EXPECT_EQ(rows[2]->date(), day(2, 8));
    EXPECT_EQ(averagesOf(rows),
              (std::vector<std::optional<double>>{81.16666666666667, std::nullopt, std::nullopt}));
    // The rows are the loaded records' own numbers and sources.
    EXPECT_EQ(rows[0]->weight(), 82.5);
    EXPECT_EQ(rows[0]->source(), (DataSource{"Scale", "com.example.scale"}));
}

TEST_F(WeightTableDataTest, TheAverageIsOfDailyMeansOverSevenDays) {
    const auto rows = table({weightOn(day(12), 60.0), weightOn(day(4, 8), 80.0),
                             weightOn(day(4, 9), 82.0), weightOn(day(3), 83.0)},
                            reference());
    EXPECT_EQ(averagesOf(rows),
              (std::vector<std::optional<double>>{82.0, 81.0, std::nullopt, 60.0}));
}

TEST_F(WeightTableDataTest, NoWeightsIsAnEmptyList) { EXPECT_TRUE(table({}, reference()).empty()); }

// ---- Faults mended

// Days that start at 01:00 (a skipped midnight) or at the first of two midnights keep the
// weights of their first hour: each day's one weight carries that day's average, with the
// change day as the reference day and two days before it.
TEST_F(WeightTableDataTest, DaysThatDoNotStartAtMidnightKeepTheirFirstHour) {
    const struct {
        const char* zone;
        int year, month, day;
        std::optional<Date> firstOfTwo;  // 00:30 before the clock goes back to 00:00
    } changes[] = {
        {"America/Santiago", 2024, 9, 8, std::nullopt},
        {"America/Havana", 2024, 3, 10, std::nullopt},
        {"America/Havana", 2024, 11, 3, test::utc(2024, 11, 3, 4, 30)},
        {"America/Asuncion", 2024, 10, 6, std::nullopt},
        {"Atlantic/Azores", 2024, 3, 31, std::nullopt},
        {"Atlantic/Azores", 2024, 10, 27, test::utc(2024, 10, 27, 0, 30)},
        {"Asia/Beirut", 2024, 3, 31, std::nullopt},
        {"Africa/Cairo", 2024, 4, 26, std::nullopt},
    };
    for (const auto& c : changes) {
        environment_.set("TZ", c.zone);
        for (const int after : {0, 2}) {
            SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month) + "/" +
                         std::to_string(c.day) + " + " + std::to_string(after));
            Weights weights;
            for (int k = -3; k <= after; ++k) {
                // The first hour of the change day itself is skipped or repeated.
                if (k == 0 && c.firstOfTwo) {
                    weights.push_back(weightOn(*c.firstOfTwo, 80.0));
                } else if (k != 0) {
                    weights.push_back(weightOn(local(c.year, c.month, c.day + k, 0, 30), 80.0));
                }
            }
            const auto rows = table(weights, local(c.year, c.month, c.day + after, 12));
            ASSERT_EQ(rows.size(), weights.size());
            for (const auto& row : rows)
                EXPECT_EQ(row->average(), 80.0) << testing::civilDay(row->date());
        }
    }
}

TEST_F(WeightTableDataTest, WeightsAfterTheReferenceDayHideNoOlderAverage) {
    const auto rows = table(
        {weightOn(day(-3), 99.0), weightOn(day(1), 70.0), weightOn(day(0), 72.0)}, reference());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->weight(), 99.0) << "listed, never lost";
    EXPECT_EQ(averagesOf(rows), (std::vector<std::optional<double>>{std::nullopt, 71.0, 70.0}));
    // Only future weights: listed, and no stop.
    EXPECT_EQ(averagesOf(table({weightOn(day(-3), 99.0)}, reference())),
              (std::vector<std::optional<double>>{std::nullopt}));
}

TEST_F(WeightTableDataTest, TheOldestDayKeepsItsAverage) {
    // A minute before midnight against half a minute after it: zero whole hours, which
    // rounded up would leave yesterday out.
    clock_.set(day(0, 0, 0).addingTimeInterval(30));
    auto rows = table({weightOn(day(1, 23, 59), 70.0)}, clock_.now());
    EXPECT_EQ(averagesOf(rows), (std::vector<std::optional<double>>{70.0}));
    // Across a 23-hour day: 23:30 two days back is under a day of hours before 00:10.
    environment_.set("TZ", "Europe/Berlin");
    const Date referenceDate = local(2024, 4, 1, 0, 10);
    rows = table({weightOn(local(2024, 3, 30, 23, 30), 70.0)}, referenceDate);
    EXPECT_EQ(averagesOf(rows), (std::vector<std::optional<double>>{70.0}));
}

TEST_F(WeightTableDataTest, AnOverflowingDayHasNoAverage) {
    const auto rows =
        table({weightOn(day(1, 8), 1e308), weightOn(day(1, 9), 1e308), weightOn(day(0), 70.0)},
              reference());
    EXPECT_EQ(averagesOf(rows),
              (std::vector<std::optional<double>>{70.0, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace ostrel
