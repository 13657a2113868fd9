#include "OstrelWidgetExtension/PeriodRollForward.h"

#include <algorithm>
#include <cmath>

#include "OstrelKit/foundation/AnyCoders.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelWidgetExtension/EntryBuilder.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/i18n/Calendar.h"

namespace ostrel::widget {

namespace {

using platform::Calendar;
using platform::Date;

constexpr double kSecondsPerDay = 86400;
// Dates beyond this many seconds from 2001 are not rolled: the calendar cannot be trusted
// with them, and no app writes them.
constexpr double kLargestRollableDate = 1e13;
// An end further behind now than this is first moved on by whole days (or goal cycles),
// which leaves the same periods as stepping through every one of them.
constexpr double kCatchUpThreshold = 3 * kSecondsPerDay;

bool isRollable(Date date) {
    return std::fabs(date.timeIntervalSinceReferenceDate()) <= kLargestRollableDate;
}

// The date's day at the other date's hour, minute and second; a time in a skipped hour moves
// past the gap, a repeated hour takes its first occurrence. None when the calendar forms none.
std::optional<Date> withTimeComponent(const Calendar& calendar, Date date, Date timeOf) {
    const auto time = calendar.dateComponents(
        {Calendar::Component::hour, Calendar::Component::minute, Calendar::Component::second},
        timeOf);
    const auto midnight = calendar.dateBySettingHour(
        0, 0, 0, date, Calendar::MatchingPolicy::nextTime, Calendar::RepeatedTimePolicy::first,
        Calendar::SearchDirection::forward);
    if (!midnight) return std::nullopt;
    return calendar.dateBySettingHour(
        time.hour.value_or(0), time.minute.value_or(0), time.second.value_or(0), *midnight,
        Calendar::MatchingPolicy::nextTimePreservingSmallerComponents,
        Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward);
}

std::int64_t alternate(std::int64_t type) { return type == 0 ? 1 : 0; }

}  // namespace

PeriodRollForward::PeriodRollForward(const ProviderSharedObjects& shared,
                                     AppGroupSnapshot& snapshot)
    : shared_(shared), snapshot_(snapshot) {}

void PeriodRollForward::advanceIfNeeded() {
    const State state = EntryBuilder(shared_, snapshot_).currentState(shared_.now());
    if (state != State::autoModeEating && state != State::autoModeFasting) return;
    // The bytes read here are the ones the write-back insists on finding again.
    const auto& record = snapshot_.core();
    const auto& bytes = snapshot_.coreBytes();
    if (!record || !bytes) return;
    if (!record->periodStartDate || !record->periodEndDate ||
        !(*record->periodEndDate < shared_.now()))
        return;
    if (record->planTypeValue < 0 || record->planTypeValue > 3 || !record->periodType) return;
    if (!isRollable(*record->periodEndDate) || !isRollable(shared_.now())) return;

    Date start = *record->periodStartDate;
    const auto next = record->planTypeValue == 2 ? advanceByGoals(*record, start)
                                                 : advanceByTimesOfDay(*record, start);
    if (!next) return;
    const platform::Data expected = *bytes;
    savePeriod(start, next->first, next->second, expected);
}

PeriodRollForward::NextPeriod PeriodRollForward::advanceByTimesOfDay(const AppGroupCore& record,
                                                                     Date& start) const {
    if (!record.planStartTime || !record.planEndTime) return std::nullopt;
    const Calendar calendar = shared_.calendar();
    const Date storedEnd = *record.periodEndDate;
    Date periodStart = start;
    Date end = storedEnd;
    std::int64_t type = *record.periodType;
    Date cycleStart = end;
    bool caughtUp = false;
    for (int steps = 0; end < shared_.now(); ++steps) {
        if (steps > 0 && steps % 2 == 0) {
            // Equal opening and closing times never move the end: leave the record as stored.
            if (!(cycleStart < end)) return std::nullopt;
            const double behind = shared_.now().timeIntervalSince(end);
            if (!caughtUp && behind > kCatchUpThreshold) {
                // Each cycle from here moves the end one day to the same time of day.
                caughtUp = true;
                const double days = std::floor(behind / kSecondsPerDay) - 2;
                auto later =
                    calendar.dateByAdding(Calendar::Component::day, static_cast<int>(days), end);
                if (!later) return std::nullopt;
                auto moved = withTimeComponent(
                    calendar, *later, type == 1 ? *record.planEndTime : *record.planStartTime);
                if (!moved) return std::nullopt;
                end = *moved;
            }
            cycleStart = end;
        }
        const Date newStart = std::max(end, storedEnd);
        auto newEnd = withTimeComponent(calendar, end,
                                        type == 0 ? *record.planEndTime : *record.planStartTime);
        if (!newEnd) return std::nullopt;
        if (*newEnd < newStart) {
            newEnd = calendar.dateByAdding(Calendar::Component::day, 1, *newEnd);
            if (!newEnd) return std::nullopt;
        }
        periodStart = newStart;
        end = *newEnd;
        type = alternate(type);
    }
    start = periodStart;
    return std::pair{end, type};
}

PeriodRollForward::NextPeriod PeriodRollForward::advanceByGoals(const AppGroupCore& record,
                                                                Date& start) const {
    if (!record.planEatingGoal || !record.planFastingGoal) return std::nullopt;
    const double eating = *record.planEatingGoal;
    const double fasting = *record.planFastingGoal;
    // Goals that sum to zero or less never move the end: leave the record as stored.
    const double cycle = eating + fasting;
    if (!std::isfinite(cycle) || !(cycle > 0)) return std::nullopt;
    Date periodStart = start;
    Date end = *record.periodEndDate;
    std::int64_t type = *record.periodType;
    for (int steps = 0; end < shared_.now(); ++steps) {
        const double behind = shared_.now().timeIntervalSince(end);
        if (steps > 0 && behind > 2 * cycle) {
            // Whole cycles move the end by their length and keep the type.
            end = end.addingTimeInterval((std::floor(behind / cycle) - 1) * cycle);
        }
        type = alternate(type);
        periodStart = end;
        end = end.addingTimeInterval(type == 1 ? eating : fasting);
    }
    start = periodStart;
    return std::pair{end, type};
}

bool PeriodRollForward::savePeriod(Date start, Date end, std::int64_t type,
                                   const platform::Data& expectedBytes) {
    const auto& suite = snapshot_.suite();
    if (!suite) return false;
    std::optional<AppGroupCore> record;
    try {
        record = AnyDecoder(std::make_shared<platform::JSONDecoder>())
                     .decode<AppGroupCoreDictionary>(expectedBytes)
                     .currentRecord();
    } catch (const std::exception&) {
        return false;
    }
    if (!record) return false;
    record->periodStartDate = start;
    record->periodEndDate = end;
    record->periodType = type;
    const std::string key(AppGroupCore::storageKey);
    platform::Data bytes;
    try {
        bytes = AnyEncoder(std::make_shared<platform::JSONEncoder>())
                    .encode(AppGroupCoreDictionary{{{shared_.now(), {*record}}}});
    } catch (const std::exception& error) {
        shared_defaults_detail::logEncodingFailure(key, error);
        return false;
    }
    // The app may have written its own record since it was read; then the app's one stays.
    if (!suite->setIfUnchanged(platform::PropertyListValue(bytes), key,
                               platform::PropertyListValue(expectedBytes))) {
        // The entries then show the record the app stored meanwhile.
        snapshot_.reloadCore();
        return false;
    }
    snapshot_.coreWritten(std::move(bytes));
    return true;
}

}  // namespace ostrel::widget
