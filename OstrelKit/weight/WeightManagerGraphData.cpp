// The weight chart's points: daily means, their moving average and the eating-window hours.

#include <algorithm>
#include <cmath>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/weight/DayCalendar.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightMovingAverage.h"
#include "OstrelKit/weight/WindowHistorySnapshot.h"
#include "platform/core/FatalError.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

namespace {

using platform::Date;
using Point = WeightManager::WeightChartDataPoint;
using Weights = std::vector<std::shared_ptr<LoggedWeight>>;
using Windows = std::vector<std::shared_ptr<Window>>;

constexpr int kMovingAverageDays = 7;
constexpr const char* kNoDaysMessage = "A weight chart of fewer than one day";
constexpr const char* kReversedRangeMessage = "A weight chart range that ends before it starts";

std::optional<double> finite(double value) {
    if (std::isfinite(value)) return value;
    return std::nullopt;
}

// Where a record's date lies against the day that starts at dayStart.
enum class Placement { earlierDay, sameDay, laterDay };

Placement placement(const DayCalendar& calendar, Date date, Date dayStart) {
    // dayStart is the day's first moment, so anything before it is on an earlier day.
    if (date < dayStart) return Placement::earlierDay;
    return calendar.isSameDay(date, dayStart) ? Placement::sameDay : Placement::laterDay;
}

std::vector<Point> withMovingAverage(const DayCalendar& calendar, const std::vector<Point>& points,
                                     int days, Date referenceDate) {
    return movingAverage(
        points, days, calendar,
        [&](const Point& point) { return calendar.dayStart(point.daysAgo, referenceDate); },
        [](const Point& point) {
            return point.weightMovingAverage ? point.weightMovingAverage : point.weight;
        },
        [](const Point& point, std::optional<double> average) {
            Point result = point;
            result.weightMovingAverage = average;
            return result;
        });
}

// The straight line through (x1, y1) and (xo, yo) read at x; none when the two points share
// their day or the value is not finite.
std::optional<double> extrapolated(double yo, double y1, std::int64_t x, std::int64_t xo,
                                   std::int64_t x1) {
    if (xo == x1) return std::nullopt;
    const double q = static_cast<double>(x - xo) / static_cast<double>(xo - x1);
    return finite(yo + (yo - y1) * q);
}

struct Bounds {
    std::int64_t first;
    std::int64_t last;
};

// The days of the chart, counted back from the reference day; none when no day of the range
// lies on or before it.
std::optional<Bounds> dayBounds(const DayCalendar& calendar, const DaysInPast& days,
                                const Weights& weights, const Windows& windows,
                                Date referenceDate) {
    switch (days.kind()) {
        case DaysInPast::Kind::specific:
            if (days.days() < 1) platform::fatalError(kNoDaysMessage);
            return Bounds{0, days.days() - 1};
        case DaysInPast::Kind::range:
            if (days.start() < days.end()) platform::fatalError(kReversedRangeMessage);
            // The days after the reference day have nothing to show yet.
            if (days.start() < 0) return std::nullopt;
            return Bounds{std::max(days.end(), 0), days.start()};
        case DaysInPast::Kind::max:
            break;
    }
    std::int64_t last = 0;
    if (!weights.empty()) last = calendar.daysBefore(weights.back()->date(), referenceDate);
    if (!windows.empty())
        last = std::max(last, calendar.daysBefore(windows.back()->startDate(), referenceDate));
    // Records dated after the reference day never make a day of their own.
    return Bounds{0, std::max<std::int64_t>(last, 0)};
}

// The range's days. A custom range is counted in calendar days between midnights: the
// hours between them, rounded up, take a 25-hour day for two. A custom range stored with its
// dates the wrong way round (the setting reads any two dates) shows the days between them
// rather than stopping the process.
DaysInPast chartDays(const DayCalendar& calendar, const DateRange& range, Date referenceDate) {
    if (range.kind() != DateRange::Kind::custom) return range.daysInPast(referenceDate);
    const auto start = static_cast<int>(calendar.daysBefore(range.startDate(), referenceDate));
    const auto end = static_cast<int>(calendar.daysBefore(range.endDate(), referenceDate));
    return DaysInPast::range(std::max(start, end), std::min(start, end));
}

std::vector<Point> graphPoints(const DayCalendar& calendar, Weights weights,
                               const WindowHistorySnapshot& history, const DaysInPast& days,
                               Date referenceDate, Date currentDate) {
    std::stable_sort(weights.begin(), weights.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs->date() > rhs->date(); });
    Windows windows = history.previousWindows();
    std::stable_sort(windows.begin(), windows.end(), [](const auto& lhs, const auto& rhs) {
        return lhs->startDate() > rhs->startDate();
    });
    const auto bounds = dayBounds(calendar, days, weights, windows, referenceDate);
    if (!bounds) return {};

    // Both lists are consumed from their newest end. A record of a later day than the one
    // walked can match no older day, so it is passed over rather than left to block them.
    std::size_t nextWeight = 0;
    std::size_t nextWindow = 0;
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(bounds->last - bounds->first + 1));
    for (std::int64_t d = bounds->first; d <= bounds->last; ++d) {
        const Date dayStart = calendar.dayStart(d, referenceDate);
        Point point;
        point.daysAgo = d;

        double sum = 0;
        int count = 0;
        while (nextWeight < weights.size()) {
            const auto& weight = *weights[nextWeight];
            const Placement where = placement(calendar, weight.date(), dayStart);
            if (where == Placement::earlierDay) break;
            if (where == Placement::sameDay) {
                sum += weight.weight();
                ++count;
            }
            ++nextWeight;
        }
        if (count > 0) point.weight = finite(sum / count);

        while (nextWindow < windows.size() && placement(calendar, windows[nextWindow]->startDate(),
                                                        dayStart) == Placement::laterDay)
            ++nextWindow;
        const Window* own = nextWindow < windows.size() ? windows[nextWindow].get() : nullptr;
        if (own && own->endDate() &&
            placement(calendar, own->startDate(), dayStart) == Placement::sameDay) {
            point.windowDuration =
                finite(own->endDate()->timeIntervalSince(own->startDate()) / 60 / 60);
            ++nextWindow;
        } else if (const auto found = history.windowOnOrBeforeDate(dayStart, calendar)) {
            // Inside a recorded fast; its length is not shown.
            if (history.fastDuration(*found, currentDate, calendar)) point.windowDuration = 0.0;
        }
        points.push_back(point);
    }
    std::reverse(points.begin(), points.end());
    points = withMovingAverage(calendar, points, kMovingAverageDays, referenceDate);

    // The oldest point of a bounded range borrows a value from the line to the nearest
    // older record, so the lines don't start in mid-chart.
    if (days.isMax() || points.empty()) return points;
    Point& oldest = points.front();
    const std::int64_t edge = oldest.daysAgo;
    const Date edgeStart = calendar.dayStart(edge, referenceDate);
    while (nextWeight < weights.size() && weights[nextWeight]->date() >= edgeStart) ++nextWeight;
    while (nextWindow < windows.size() && windows[nextWindow]->startDate() >= edgeStart)
        ++nextWindow;

    if (!oldest.weightMovingAverage && nextWeight < weights.size()) {
        const auto first = std::find_if(points.begin(), points.end(), [](const Point& point) {
            return point.weightMovingAverage.has_value();
        });
        if (first != points.end()) {
            const auto& older = *weights[nextWeight];
            oldest.weightMovingAverage =
                extrapolated(older.weight(), first->weight.value_or(0.0), edge,
                             calendar.daysBefore(older.date(), referenceDate), first->daysAgo);
        }
    }
    if (!oldest.windowDuration && nextWindow < windows.size()) {
        const auto first = std::find_if(points.begin(), points.end(), [](const Point& point) {
            return point.windowDuration.has_value();
        });
        if (first != points.end()) {
            const Window& older = *windows[nextWindow];
            const double length =
                older.endDate() ? older.endDate()->timeIntervalSince(older.startDate()) : 0.0;
            oldest.windowDuration =
                extrapolated(length / 3600, *first->windowDuration, edge,
                             calendar.daysBefore(older.startDate(), referenceDate), first->daysAgo);
        }
    }
    return points;
}

}  // namespace

void WeightManager::generateGraphData(const DateRange& dateRange, WeightUnit units,
                                      Date referenceDate, GraphDataCompletion completion) {
    // Taken here, on the window manager's thread: the load may answer on another.
    auto history = WindowHistorySnapshot::of(*WindowManager::shared());
    const DayCalendar calendar;
    const DaysInPast days = chartDays(calendar, dateRange, referenceDate);
    dataStore_->loadWeights(
        units, DaysInPast::max(), now(),
        [calendar, history, days, referenceDate,
         completion = std::move(completion)](std::vector<std::shared_ptr<LoggedWeight>> weights) {
            auto points =
                graphPoints(calendar, std::move(weights), *history, days, referenceDate, now());
            platform::DispatchQueue::main()->async(
                [completion, points = std::move(points)] { completion(points); });
        });
}

std::vector<WeightManager::WeightChartDataPoint> WeightManager::chartPointsWithMovingAverage(
    const std::vector<WeightChartDataPoint>& points, int days, Date referenceDate) {
    return withMovingAverage(DayCalendar(), points, days, referenceDate);
}

}  // namespace ostrel
