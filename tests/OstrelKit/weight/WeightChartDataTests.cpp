/*
 * Checks the chart points WeightManager builds from logged weights and windows: which calendar
 * days get a point, and the daily mean, moving average and window hours each one carries. A test
 * installs a window history in the shared WindowManager, passes weights, a range and a reference
 * date to chart, and looks points up by their distance from the reference day. The history has to
 * be installed before chart is called and stays until it is replaced. The parameterised suite at
 * the end repeats the checks in zones whose clocks change near the reference day.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DateRange.h"
#include "OstrelKit/weight/WeightManager.h"
#include "tests/OstrelKit/weight/WeightChartTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;
using testing::daysAgoOf;
using testing::Point;
using testing::weightOn;
using testing::Weights;
using Kind = DateRange::Kind;

// Dates are built in the zone the base fixture sets. Its clock stands at 16:00 UTC, which is noon
// in New York, so day(0) and reference() are the same moment.
class WeightChartDataTest : public testing::WeightChartTest {
  protected:
    // d calendar days before the reference day (2024-06-15, a Saturday) at the wall time.
    static Date day(int d, int hour = 12, int minute = 0) {
        // A negative d gives a day after the reference. The day number may leave June, as day(20)
        // asks for June -5, so local has to carry it into the neighbouring month.
        return local(2024, 6, 15 - d, hour, minute);
    }
    // Both ends fall on one calendar day, so its charted hours are toHour minus fromHour. A toHour
    // of nullopt makes a window that has not ended.
    static std::shared_ptr<Window> window(int d, int fromHour, std::optional<int> toHour) {
        return std::make_shared<Window>(
            day(d, fromHour), toHour ? std::optional<Date>(day(d, *toHour)) : std::nullopt);
    }
    Date reference() const { return clock_.now(); }
    // The result refers into the vector passed in, which must outlive it. The search goes by
    // daysAgo and not by index, since a custom range may stop short of day 0.
    const Point& at(const std::vector<Point>& points, std::int64_t daysAgo) {
        for (const auto& point : points)
            if (point.daysAgo == daysAgo) return point;
        ADD_FAILURE() << "no point for day " << daysAgo;
        static const Point none;
        return none;
    }
};

TEST_F(WeightChartDataTest, RangesGiveOnePointPerDayOldestFirst) {
    struct Case {
        DateRange range;
        std::int64_t oldest;
    };
    // The reference day counts as one of the days, so a week runs from 6 to 0. The custom range
    // starts at 07:00 and ends at 22:00 and still gives whole days, 10 to 3, eight points.
    for (const auto& c : {Case{DateRange(Kind::week), 6}, Case{DateRange(Kind::month), 29},
                          Case{DateRange(Kind::threeMonth), 89}, Case{DateRange(Kind::year), 364},
                          Case{DateRange::custom(day(10, 7), day(3, 22)), 10}}) {
        const auto points = chart({}, c.range, reference());
        ASSERT_FALSE(points.empty()) << c.range.rawValue();
        EXPECT_EQ(points.front().daysAgo, c.oldest) << c.range.rawValue();
        std::vector<std::int64_t> expected;
        const std::int64_t newest = c.range.kind() == Kind::custom ? 3 : 0;
        // No weights are given, so the full list also shows that empty days still get a point.
        for (std::int64_t d = c.oldest; d >= newest; --d) expected.push_back(d);
        EXPECT_EQ(daysAgoOf(points), expected) << c.range.rawValue();
    }
}

TEST_F(WeightChartDataTest, TheLoadAsksForEverythingAtTheCurrentMoment) {
    auto store = std::make_shared<testing::FixedWeightsStore>();
    WeightManager manager(store);
    // The reference passed here is thirty days back, yet the store must be asked with the clock's
    // own moment: the chart's reference does not limit the load.
    chart(manager, DateRange(Kind::week), day(30));
    EXPECT_EQ(store->askedRange, DaysInPast::max());
    EXPECT_EQ(store->askedReference, clock_.now());
}

TEST_F(WeightChartDataTest, DailyMeansAndEmptyDays) {
    const auto points = chart({weightOn(day(1, 8), 80.0), weightOn(day(1, 12), 81.0),
                               weightOn(day(1, 20), 82.5), weightOn(day(3, 9), 79.0)},
                              DateRange(Kind::week), reference());
    EXPECT_EQ(at(points, 1).weight, 81.16666666666667);
    EXPECT_EQ(at(points, 3).weight, 79.0);
    EXPECT_EQ(at(points, 3).weightMovingAverage, 79.0);
    // The average runs over daily means, so a day with three records weighs no more than a day
    // with one: about 80.08 here, where pooling the four records would give 80.625.
    EXPECT_EQ(at(points, 1).weightMovingAverage, (79.0 + 81.16666666666667) / 2);
    EXPECT_FALSE(at(points, 2).weight.has_value());
    // Day 3 is within reach, but a day without a weight of its own gets no average.
    EXPECT_FALSE(at(points, 2).weightMovingAverage.has_value());
    EXPECT_FALSE(at(points, 0).weight.has_value());
}

TEST_F(WeightChartDataTest, MaxWithNothingIsOneEmptyPoint) {
    const auto points = chart({}, DateRange(Kind::max), reference());
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].daysAgo, 0);
    EXPECT_FALSE(points[0].weight || points[0].weightMovingAverage || points[0].windowDuration);
}

TEST_F(WeightChartDataTest, MaxReachesTheOldestRecordsCalendarDay) {
    // 07:00 twelve days back is 293 hours before the reference: the hours rounded up would
    // add a thirteenth day before it.
    auto points = chart({weightOn(day(12, 7), 80)}, DateRange(Kind::max), reference());
    EXPECT_EQ(points.front().daysAgo, 12);
    // A minute before midnight against half a minute after it: no whole hour between them.
    points = chart({weightOn(day(1, 23, 59), 80)}, DateRange(Kind::max),
                   day(0, 0).addingTimeInterval(30));
    // The two moments are 90 seconds apart but on different calendar days, so two points are due.
    EXPECT_EQ(daysAgoOf(points), (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(points.front().weight, 80.0);
    // The window is older than the weight, and the older of the two decides where max starts.
    installHistory({window(20, 12, 20)});
    points = chart({weightOn(day(12, 7), 80)}, DateRange(Kind::max), reference());
    EXPECT_EQ(points.front().daysAgo, 20);
    EXPECT_EQ(points.front().windowDuration, 8.0);
}

TEST_F(WeightChartDataTest, HistoryWindowsGiveTheirHours) {
    installHistory({window(4, 12, 20), window(2, 12, 20), window(1, 9, 15)});
    const auto points = chart({}, DateRange(Kind::week), reference());
    EXPECT_EQ(at(points, 4).windowDuration, 8.0);
    EXPECT_EQ(at(points, 2).windowDuration, 8.0);
    EXPECT_EQ(at(points, 1).windowDuration, 6.0);
    // Day 3 lies in the fast between the windows of days 4 and 2.
    EXPECT_EQ(at(points, 3).windowDuration, 0.0);
}

TEST_F(WeightChartDataTest, DaysWithoutAWindowTakeTheFastTheyLieIn) {
    // A closed window, its fast under seven days long: the days after it show 0.0.
    installHistory({window(4, 12, 20)});
    auto points = chart({}, DateRange(Kind::week), reference());
    // From 20:00 on day 4 to the reference at noon is 3 days 16 hours, so the fast still counts.
    EXPECT_EQ(at(points, 2).windowDuration, 0.0);
    EXPECT_EQ(at(points, 0).windowDuration, 0.0);
    // No value is not the same as 0.0: 0.0 marks a day inside a known fast, no value a day that no
    // window tells anything about.
    EXPECT_FALSE(at(points, 5).windowDuration.has_value()) << "nothing before the window";

    // Its fast runs to now, eight days: no longer a fast.
    installHistory({window(8, 12, 20)});
    points = chart({}, DateRange(Kind::week), reference());
    // From 20:00 on day 8 to noon on day 0 is 7 days 16 hours. The length of the whole fast
    // decides, so day 2 is empty although it lies less than seven days after the window.
    EXPECT_FALSE(at(points, 2).windowDuration.has_value());

    // A window without end, history or current, is not used for its day or after it.
    installHistory({window(4, 12, std::nullopt)});
    points = chart({}, DateRange(Kind::week), reference());
    EXPECT_FALSE(at(points, 4).windowDuration.has_value());
    EXPECT_FALSE(at(points, 2).windowDuration.has_value());
    installHistory({}, window(1, 11, std::nullopt));
    points = chart({}, DateRange(Kind::week), reference());
    EXPECT_FALSE(at(points, 0).windowDuration.has_value());
}

TEST_F(WeightChartDataTest, AWindowWithoutEndDoesNotHideTheOlderWindows) {
    // The open window is the newer entry; a search that gave up at it would leave day 5 empty.
    installHistory({window(5, 12, 20), window(3, 12, std::nullopt)});
    const auto points = chart({}, DateRange(Kind::week), reference());
    EXPECT_EQ(at(points, 5).windowDuration, 8.0);
}

TEST_F(WeightChartDataTest, TheOldestPointOfARangeBorrowsFromTheNearestOlderRecord) {
    // No weight on days 6 and 5, 78.0 on day 4, the newest older weight 80.0 on day 10.
    // No window on days 6 and 5, 8 hours on day 4, 6 hours on day 12 (its fast to day 4 is
    // over seven days, so days 6 and 5 know nothing of it).
    installHistory({window(12, 12, 18), window(4, 12, 20)});
    const Weights weights = {weightOn(day(10), 80.0), weightOn(day(4, 7), 77.0),
                             weightOn(day(4, 19), 79.0)};
    auto points = chart(weights, DateRange(Kind::week), reference());
    ASSERT_EQ(points.front().daysAgo, 6);
    // The line from 80.0 on day 10 to 78.0 on day 4 is read at day 6, four of its six days along:
    // 80.0 - 2.0 * 4 / 6 = 78.667.
    EXPECT_EQ(points.front().weightMovingAverage, 78.66666666666667);
    EXPECT_FALSE(points.front().weight.has_value());
    // The same for hours, from 6 on day 12 to 8 on day 4, six of eight days along: 6 + 2 * 6 / 8 =
    // 7.5.
    EXPECT_EQ(points.front().windowDuration, 7.5);
    // Day 5 is as empty as day 6, but only the oldest point borrows.
    EXPECT_FALSE(at(points, 5).weightMovingAverage.has_value());

    // Not with max, which reaches the oldest records itself.
    points = chart(weights, DateRange(Kind::max), reference());
    EXPECT_EQ(points.front().daysAgo, 12);
    EXPECT_FALSE(points.front().weightMovingAverage.has_value());
    EXPECT_EQ(points.front().windowDuration, 6.0);
}

TEST_F(WeightChartDataTest, ACustomRangeDropsItsNewerDays) {
    installHistory({window(9, 12, 20), window(3, 10, 20), window(2, 12, 20), window(0, 12, 13)});
    const auto points = chart({weightOn(day(0), 90), weightOn(day(2), 91), weightOn(day(3), 70),
                               weightOn(day(10, 8), 71)},
                              DateRange::custom(day(10, 20), day(3, 6)), reference());
    EXPECT_EQ(daysAgoOf(points), (std::vector<std::int64_t>{10, 9, 8, 7, 6, 5, 4, 3}));
    // The range ends at 06:00 on day 3 and this weight was logged at noon: the ends select
    // calendar days, not moments. Day 10 keeps its 08:00 weight in the same way, though the range
    // starts at 20:00.
    EXPECT_EQ(at(points, 3).weight, 70.0);
    EXPECT_EQ(at(points, 3).windowDuration, 10.0);
    // The average covers a day and the six before it, here days 3 to 9. The 71 on day 10 is one
    // day too old; with it the result would be 70.5.
    EXPECT_EQ(at(points, 3).weightMovingAverage, 70.0);
    EXPECT_EQ(at(points, 10).weight, 71.0);
    EXPECT_EQ(at(points, 9).windowDuration, 8.0);
}

// ---- Faults mended

TEST_F(WeightChartDataTest, ACustomRangeIntoTheFutureEndsAtTheReferenceDay) {
    installHistory({window(2, 12, 20)});
    auto points = chart({weightOn(day(1), 70)}, DateRange::custom(day(5), day(-3)), reference());
    EXPECT_EQ(daysAgoOf(points), (std::vector<std::int64_t>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(at(points, 1).weight, 70.0);
    EXPECT_EQ(at(points, 2).windowDuration, 8.0);
    // Wholly after it: nothing to show yet.
    points = chart({weightOn(day(1), 70)}, DateRange::custom(day(-2), day(-6)), reference());
    EXPECT_TRUE(points.empty());
}

// A range whose start is more recent than its end is a caller's mistake, as before.
// The setting reads any two dates, so a stored range may have them the wrong way round.
TEST_F(WeightChartDataTest, AReversedCustomRangeShowsTheDaysBetweenItsDates) {
    installHistory({window(3, 12, 20)});
    const Weights weights = {weightOn(day(5), 80), weightOn(day(3), 79), weightOn(day(9), 78)};
    const auto ordered = chart(weights, DateRange::custom(day(5), day(2)), reference());
    EXPECT_EQ(chart(weights, DateRange::custom(day(2), day(5)), reference()), ordered);
    EXPECT_EQ(ordered.size(), 4u);
}

TEST_F(WeightChartDataTest, RecordsAfterTheReferenceDayHideNoOlderDay) {
    installHistory({window(3, 12, 20), window(-2, 12, 20)});
    // Days -1 and -30 lie after the reference. Day 1 averages (70 + 72) / 2 = 71.0 only if 99 and
    // 98 stay out of it.
    const Weights weights = {weightOn(day(-1), 99), weightOn(day(-30), 98), weightOn(day(2), 70),
                             weightOn(day(1), 72)};
    for (const auto& range :
         {DateRange(Kind::week), DateRange(Kind::max), DateRange::custom(day(4), day(1))}) {
        const auto points = chart(weights, range, reference());
        EXPECT_EQ(at(points, 2).weight, 70.0) << range.rawValue();
        EXPECT_EQ(at(points, 1).weightMovingAverage, 71.0) << range.rawValue();
        EXPECT_EQ(at(points, 3).windowDuration, 8.0) << range.rawValue();
        EXPECT_EQ(points.back().daysAgo, range.kind() == Kind::custom ? 1 : 0);
        for (const auto& point : points) EXPECT_GE(point.daysAgo, 0) << range.rawValue();
    }
    // Only future records: max has the reference day alone.
    installHistory({window(-2, 12, 20)});
    const auto points = chart({weightOn(day(-4), 99)}, DateRange(Kind::max), reference());
    EXPECT_EQ(daysAgoOf(points), (std::vector<std::int64_t>{0}));
}

TEST_F(WeightChartDataTest, NoNonFiniteValueReachesAPoint) {
    // Sums that overflow and records a store may hold, on random days around the reference.
    std::mt19937 random(7);
    // Two weights of 1e308 on one day overflow to infinity, since the largest double is about
    // 1.8e308, and infinities of opposite sign add up to NaN. The fixed seed repeats the draws
    // with a given standard library; another one may draw differently.
    const std::vector<double> odd = {1e308, -1e308, INFINITY, -INFINITY, NAN, 0, 70};
    for (int round = 0; round < 20; ++round) {
        Weights weights;
        std::vector<std::shared_ptr<Window>> history;
        for (int i = 0; i < 30; ++i) {
            const int d = std::uniform_int_distribution<int>(-5, 40)(random);
            weights.push_back(weightOn(
                day(d, std::uniform_int_distribution<int>(0, 23)(random)),
                odd[std::uniform_int_distribution<std::size_t>(0, odd.size() - 1)(random)]));
        }
        // Counting d down builds the history oldest first, as installHistory needs it. Steps of 1
        // to 9 days give fasts on both sides of the seven-day limit, and a window may be 0 hours
        // long.
        for (int d = 45; d >= -3; d -= std::uniform_int_distribution<int>(1, 9)(random))
            history.push_back(
                window(d, 10, 10 + std::uniform_int_distribution<int>(0, 12)(random)));
        installHistory(history);
        for (const auto& range : {DateRange(Kind::week), DateRange(Kind::month),
                                  DateRange(Kind::max), DateRange::custom(day(33), day(-2))}) {
            for (const auto& point : chart(weights, range, reference())) {
                for (const auto& value :
                     {point.weight, point.weightMovingAverage, point.windowDuration}) {
                    EXPECT_TRUE(!value || std::isfinite(*value))
                        << range.rawValue() << " day " << point.daysAgo;
                }
            }
        }
    }
}

// ---- Clock changes

struct ClockChange {
    const char* zone;
    int year, month, day;  // the reference day, a few days after the change
};

class WeightChartClockChangeTest : public testing::WeightChartTest,
                                   public ::testing::WithParamInterface<ClockChange> {};

// Every day of a range around a change keeps its own weights and windows, at both ends of
// the day, and the averages match the civil-day oracle.
TEST_P(WeightChartClockChangeTest, EveryDayKeepsItsRecords) {
    const auto c = GetParam();
    // The zone is set before the first call of local, and the clock before installHistory, which
    // reads it. In another order the dates would still belong to the fixture's zone and June.
    environment_.set("TZ", c.zone);
    const Date referenceDate = local(c.year, c.month, c.day, 10);
    clock_.set(referenceDate);
    auto on = [&](int d, int hour, int minute = 0) {
        return local(c.year, c.month, c.day - d, hour, minute);
    };
    Weights weights;
    std::vector<std::shared_ptr<Window>> history;
    for (int d = 13; d >= 1; --d) {
        // Ten minutes from either midnight, where a boundary counted in steps of 24 hours would
        // put a record on the wrong day. A day that starts at 01:00 has no 00:10, so the check
        // relies on local giving a moment of that same day. The two records average 71 + d, a
        // different value for each day.
        weights.push_back(weightOn(on(d, 0, 10), 70.0 + d));
        weights.push_back(weightOn(on(d, 23, 50), 72.0 + d));
        history.push_back(std::make_shared<Window>(on(d, 11), on(d, 19)));
    }
    installHistory(history);
    for (const auto& range :
         {DateRange(Kind::week), DateRange(Kind::max), DateRange::custom(on(12, 18), on(2, 3))}) {
        const auto points = chart(weights, range, referenceDate);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front().daysAgo, range.kind() == Kind::week  ? 6
                                          : range.kind() == Kind::max ? 13
                                                                      : 12)
            << c.zone << " " << range.rawValue();
        for (const auto& point : points) {
            const auto d = point.daysAgo;
            if (d == 0) continue;
            EXPECT_EQ(point.weight, 71.0 + static_cast<double>(d)) << c.zone << " day " << d;
            EXPECT_EQ(point.windowDuration, 8.0) << c.zone << " day " << d;
            // The average runs over the charted days only.
            const std::int64_t oldest = std::min<std::int64_t>(points.front().daysAgo, 13);
            double sum = 0;
            double count = 0;
            // At most seven days, fewer near the oldest point. In the week range day 3 averages
            // days 3 to 6, (74 + 75 + 76 + 77) / 4 = 75.5, although there are weights back to day
            // 13.
            for (std::int64_t k = d; k < d + 7 && k <= oldest; ++k, ++count)
                sum += 71.0 + static_cast<double>(k);
            const double expected = sum / count;
            // The terms may be added in another order than here, so a small rounding difference is
            // allowed. A missing average reads as -1, which no expected value equals.
            EXPECT_DOUBLE_EQ(point.weightMovingAverage.value_or(-1), expected)
                << c.zone << " day " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, WeightChartClockChangeTest,
    ::testing::Values(
        ClockChange{"America/New_York", 2024, 3, 13}, ClockChange{"America/New_York", 2024, 11, 6},
        ClockChange{"Europe/Berlin", 2024, 4, 3}, ClockChange{"Europe/Berlin", 2024, 10, 30},
        // Days that start at 01:00, or at the first of two
        // midnights, as the reference day and before it.
        ClockChange{"America/Santiago", 2024, 9, 8}, ClockChange{"America/Santiago", 2024, 9, 10},
        ClockChange{"America/Havana", 2024, 3, 10}, ClockChange{"America/Havana", 2024, 3, 12},
        ClockChange{"America/Havana", 2024, 11, 3}, ClockChange{"America/Havana", 2024, 11, 5},
        ClockChange{"America/Asuncion", 2024, 10, 6}, ClockChange{"America/Asuncion", 2024, 10, 8},
        ClockChange{"Atlantic/Azores", 2024, 3, 31}, ClockChange{"Atlantic/Azores", 2024, 10, 27},
        ClockChange{"Atlantic/Azores", 2024, 10, 29}, ClockChange{"Asia/Beirut", 2024, 3, 31},
        ClockChange{"Asia/Beirut", 2024, 4, 2}, ClockChange{"Africa/Cairo", 2024, 4, 26},
        ClockChange{"Africa/Cairo", 2024, 4, 28}),
    [](const auto& info) {
        // gtest wants names of letters, digits and underscores, unique in the suite:
        // America/New_York gives America_New_York_3_13 and America_New_York_11_6. The year is left
        // out, so a zone cannot use the same month and day in two years.
        std::string name = info.param.zone;
        for (auto& ch : name)
            if (ch == '/') ch = '_';
        return name + "_" + std::to_string(info.param.month) + "_" + std::to_string(info.param.day);
    });

}  // namespace
}  // namespace ostrel
