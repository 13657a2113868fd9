// `ostrel weight chart`: the weight chart's points of a date range.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Lookups.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/DateRange.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightManager.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel::app {

namespace {

// The options as typed. "week" stands when `--range` is not given; an empty unit is left to
// `weightUnitOrSetting`.
struct ChartArguments {
    std::string range = "week";
    std::string unit;
};

// To a tenth, in the current locale; "-" for none.
std::string numberText(const std::optional<double>& value) {
    return value ? localizedNumber(*value, 1, 1) : "-";
}

nlohmann::ordered_json numberJSON(const std::optional<double>& value) {
    // A missing value becomes a JSON null, so each record has the same members.
    if (!value) return nullptr;
    return *value;
}

void runChart(CommandContext& context, const ChartArguments& arguments) {
    const auto range = DateRange::fromRawValue(arguments.range);
    if (!range) throw UsageError("--range '" + arguments.range + "' is not a date range");
    // A range typed the wrong way round is the user's mistake: said so, rather than shown
    // as the days between its dates, as a stored one is.
    if (range->kind() == DateRange::Kind::custom && range->endDate() < range->startDate())
        throw UsageError("--range '" + arguments.range + "' ends before it starts");
    const WeightUnit unit = weightUnitOrSetting(arguments.unit);
    // Taken once, because the points count their days back from this instant and the loop below
    // turns them into dates from it. A second look at the clock after midnight would move each
    // date by a day.
    const platform::Date now = context.now();
    // Both checks come before the points are made, so unreadable data is not charted as missing.
    // The window manager is asked for its check alone; the points carry window hours as well as
    // weights.
    checkWeightsReadable(context);
    (void)sharedWindowManager(context);
    using Point = WeightManager::WeightChartDataPoint;
    // The optional tells "no answer yet" from an answer without points, and the shared pointer
    // keeps the place for the answer alive for both the callback and the wait.
    auto points = std::make_shared<std::optional<std::vector<Point>>>();
    WeightManager::shared()->generateGraphData(
        *range, unit, now, [points](std::vector<Point> answer) { *points = std::move(answer); });
    // The answer may come through the main queue, which has to be served here for the callback to
    // run.
    serveMainQueueUntil([points] { return points->has_value(); }, "the weight chart");

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Point& point : **points) {
        // `daysAgo` counts backwards, hence the sign: 0 is the day of `now`, and 3 gives an offset
        // of -3.
        const platform::Date day = startOfCalendarDay(now, -point.daysAgo);
        // Zero hours mean a fast, and no value means no window is known: 0.0 prints "fast", none
        // prints "-" and 8.0 prints as a number. In JSON a fast keeps its 0.0 beside the flag.
        const bool fast = point.windowDuration && *point.windowDuration == 0.0;
        if (context.json) {
            list.push_back({{"date", isoDate(day)},
                            {"weight", numberJSON(point.weight)},
                            {"weightMovingAverage", numberJSON(point.weightMovingAverage)},
                            {"windowDuration", numberJSON(point.windowDuration)},
                            {"fast", fast}});
            continue;
        }
        context.out << platform::DateFormatter::localizedString(
                           day, platform::DateFormatter::Style::medium,
                           platform::DateFormatter::Style::none)
                    << "  weight " << numberText(point.weight) << "  average "
                    << numberText(point.weightMovingAverage) << "  window "
                    << (fast ? std::string("fast") : numberText(point.windowDuration)) << '\n';
    }
    if (context.json) context.printJSON(list);
}

}  // namespace

void addWeightChartCommand(CLI::App& program, Commands& commands) {
    // `get_subcommand` throws for an unknown name, so `addWeightCommand` must have run on the same
    // program before.
    CLI::App* weight = program.get_subcommand("weight");
    auto arguments = std::make_shared<ChartArguments>();
    CommandContext& context = commands.context;
    CLI::App* chart =
        weight->add_subcommand("chart", "The weight chart's days: weight, average, window hours");
    chart->add_option("--range", arguments->range,
                      "week, month, threeMonth, sixMonth, year, max, or custom:START-END with "
                      "days as DD/MMM/YYYY in the current language, e.g. "
                      "custom:26/Apr/2024-03/May/2024 (default: week)");
    chart->add_option("--unit", arguments->unit,
                      "kilograms, pounds or stone (default: the weightUnit setting)");
    commands.add(chart, [&context, arguments] { runChart(context, *arguments); });
}

}  // namespace ostrel::app
