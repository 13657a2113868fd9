/*
 * Turns the window manager's state and the logged weights into two JSON records and stores them
 * together in the shared defaults. write() gathers the data and settings and hands them to
 * coreDictionary() and weightRecord(), neither of which stores anything; both work from the `now`
 * they are given. It then replaces the two stored values in a compare-and-set loop. Facts that are
 * not known, such as a missing end or a week without weights, are left out of the records and not
 * written as zero.
 */
#include "OstrelApp/WidgetRecords.h"

#include <string>
#include <utility>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/CurrentPlan.h"
#include "OstrelApp/Lookups.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/coding/PropertyList.h"
#include "platform/core/Data.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel::app {

namespace {

using platform::Date;
using Json = nlohmann::ordered_json;

// In seconds, the unit of the durations it is combined with.
constexpr double kDay = 86400;
// Tries before giving up on a widget that keeps writing in between.
constexpr int kWriteAttempts = 4;

double dateNumber(Date date) { return date.timeIntervalSinceReferenceDate(); }

// The start belongs to the window and the latest possible end does not. Using that limit and not
// endDate() lets a window without a planned end stop running too.
bool isRunning(const Window& window, Date now) {
    if (now < window.startDate()) return false;
    return now < window.latestPossibleEndDate();
}

// An absent plan equals neither value, so it falls through to kPlanTypeOther like a plan of
// another kind.
std::int64_t planTypeValue(std::optional<Plan> plan) {
    if (plan == Plan::daily) return WidgetRecords::kPlanTypeTimesOfDay;
    if (plan == Plan::fastingGoal) return WidgetRecords::kPlanTypeGoals;
    return WidgetRecords::kPlanTypeOther;
}

}  // namespace

Json WidgetRecords::coreDictionary(const WindowManager& manager, std::optional<Plan> plan,
                                   std::int64_t planControlMode, Date now) {
    // `current` may be null, running, ended or still ahead; the branches below tell these four
    // cases apart.
    const auto& current = manager.currentWindow();
    const auto& history = manager.previousWindows();
    std::optional<Date> start;
    std::optional<Date> end;
    std::int64_t type = 0;
    if (current && isRunning(*current, now)) {
        type = 1;
        start = current->startDate();
        end = current->endDate();
    } else {
        // Taken first as the default; an ended current window then overrides it. The last element
        // is treated as the most recent window, so the history has to be in time order.
        if (!history.empty()) start = history.back()->latestPossibleEndDate();
        // An ended window not yet archived is the last one.
        if (current && !(now < current->startDate())) start = current->latestPossibleEndDate();
        // Outside a running window, a current one either has begun and ended or lies ahead, so
        // this and the test before it cannot both hold. With the last window over at 20:00 and the
        // next opening at 12:00, the period runs from 20:00 to 12:00 with type 0.
        if (current && now < current->startDate()) end = current->startDate();
    }

    Json record = Json::object();
    if (start) record["periodStartDate"] = dateNumber(*start);
    if (end) record["periodEndDate"] = dateNumber(*end);
    record["periodType"] = type;
    // True for a running window without an end, and equally for a fast with no upcoming window.
    record["isManualPlan"] = !end.has_value();
    const std::optional<double> eating = current ? current->duration() : std::nullopt;
    // These keys describe the current window itself, whichever period is being reported, so they
    // are also present while it lies ahead or has ended.
    if (current) {
        record["planStartTime"] = dateNumber(current->startDate());
        if (const auto windowEnd = current->endDate())
            record["planEndTime"] = dateNumber(*windowEnd);
    }
    record["planTypeValue"] = planTypeValue(plan);
    record["planControlModeValue"] = planControlMode;
    // A goal schedule decides the fasting time whatever `plan` says. Otherwise the daily plan
    // gives the rest of the day: a window of 28800 seconds (8 hours) leaves 86400 - 28800 = 57600,
    // or 16 hours. In the remaining cases the key is left out.
    std::optional<double> fasting;
    if (const auto goal = std::dynamic_pointer_cast<FastingGoalSchedule>(manager.schedule()))
        fasting = goal->targetFastingDuration();
    else if (plan == Plan::daily && eating)
        fasting = kDay - *eating;
    if (eating) {
        record["planEatingDuration"] = *eating;
        record["planEatingGoal"] = *eating;
    }
    if (fasting) record["planFastingGoal"] = *fasting;
    // The entry is a flat pair, the date followed by its list of records: [now, [record]].
    return Json::array({dateNumber(now), Json::array({record})});
}

Json WidgetRecords::weightRecord(const WindowManager& manager,
                                 const std::vector<std::shared_ptr<LoggedWeight>>& weights,
                                 Date now) {
    platform::DateFormatter formatter;
    formatter.setDateFormat("d MMM");
    const Date thisWeek = startOfWeek(now).value_or(normalizedAtMidnight(now));
    Json weeks = Json::array();
    for (int index = 0; index < kChartWeeks; ++index) {
        // Index 0 is the week holding now and index 4 the one four weeks, 28 days, earlier.
        const Date from = addingDays(thisWeek, -7 * index);
        const Date to = addingDays(from, 7);
        // Half-open, so a date exactly on the border of two weeks counts only in the later one.
        const auto inWeek = [&](Date date) { return !(date < from) && date < to; };
        Json week = {{"date", formatter.string(from)}};
        double sum = 0;
        int count = 0;
        for (const auto& weight : weights) {
            if (!inWeek(weight->date())) continue;
            sum += weight->weight();
            ++count;
        }
        // Weights of 70 and 71 give 70.5. Without any weight the key is missing, which also avoids
        // a division by zero.
        if (count > 0) week["weightLog"] = sum / count;
        double eating = 0;
        double fasting = 0;
        for (const auto& window : manager.previousWindows()) {
            // A window belongs whole to the week in which it starts, even when it or its fast runs
            // into the next one.
            if (!inWeek(window->startDate())) continue;
            eating += window->duration().value_or(0);
            fasting += manager.fastDuration(*window, now).value_or(0);
        }
        // With 8 hours eating and 16 fasting the parts are 1/3 and 2/3. The guard keeps 0/0 out of
        // the record for a week without windows.
        if (eating + fasting > 0) {
            week["eatingPart"] = eating / (eating + fasting);
            week["fastingPart"] = fasting / (eating + fasting);
        }
        weeks.push_back(std::move(week));
    }
    return {{"weightWeeks", weeks}};
}

void WidgetRecords::write(Date now) {
    const auto manager = WindowManager::shared();
    const auto core = coreDictionary(*manager, CurrentPlan::stored(),
                                     Setting::planControlMode().value().rawValue(), now);
    const auto weight =
        weightRecord(*manager, loadAllWeights(Setting::weightUnit().value(), now), now);
    const auto bytes = [](const Json& json) {
        // The JSON text is stored as data bytes, wrapped in the optional value type that the
        // compare-and-set call takes for both new and expected values.
        return std::optional<platform::PropertyListValue>(platform::Data::fromString(json.dump()));
    };
    const std::vector<std::pair<std::string, std::optional<platform::PropertyListValue>>> values = {
        {kCoreKey, bytes(core)}, {kWeightKey, bytes(weight)}};

    const auto suite = sharedUserDefaults();
    std::vector<std::pair<std::string, std::optional<platform::PropertyListValue>>> seen;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // Read afresh on each attempt, while `values` stays as built before the loop. The order
        // matters: the check below relies on index 0 being the core record and index 1 the
        // weights.
        seen = {{kCoreKey, suite->object(kCoreKey)}, {kWeightKey, suite->object(kWeightKey)}};
        if (suite->setValuesIfUnchanged(values, seen)) return;
        // Unchanged since the read: the write itself failed, and trying again will not help.
        if (suite->object(kCoreKey) == seen[0].second &&
            suite->object(kWeightKey) == seen[1].second)
            break;
    }
    // Reached both when the write itself failed and when all four attempts found the values
    // changed.
    throw CommandFailure("the widget's records could not be stored in the app group");
}

}  // namespace ostrel::app
