/*
 * Turns a snapshot of the shared records into two timeline entries, one for now and one a minute
 * later. For each moment the state is worked out first, and the captions, times and ring follow
 * from it; water depends on the entry's day, and weight is the same in both. The clock, calendar,
 * locale and texts come from the shared objects. Some results are cached inside const methods, so
 * a builder is not for concurrent use. Missing data gives empty texts, zeros or sample values
 * rather than errors.
 */
#include "OstrelWidgetExtension/EntryBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel::widget {

namespace {

using platform::Calendar;
using platform::Date;
using UnitsStyle = platform::DateComponentsFormatter::UnitsStyle;

// Keys for localizedString, not texts to show; each needs an entry in the string tables.
constexpr const char* kEatingWindowKey = "widget.eating.window";
constexpr const char* kYoureFastingKey = "widget.yourefasting";
constexpr const char* kClosesInKey = "widget.closes.in";
constexpr const char* kFastingStartsAtKey = "widget.fasting.starts.at";
constexpr const char* kEndsInKey = "widget.ends.in";
constexpr const char* kWindowOpensAtKey = "widget.window.opens.at";
constexpr const char* kOpenForKey = "widget.open.for";
constexpr const char* kTimeToFastKey = "widget.time.to.fast";
constexpr const char* kFastingForKey = "widget.fasting.for";
constexpr const char* kTimeToEatKey = "widget.time.to.eat";
constexpr const char* kEndTimeFormat = "HH:mm";
// Axis labels are rounded to whole numbers, while the axis itself keeps its fractions.
constexpr const char* kWeightLabelFormat = "%.0f";
constexpr const char* kZeroPercent = "0%";
constexpr const char* kZeroAmount = "0";

constexpr double kSecondsPerHour = 3600;
constexpr double kDefaultWeightLower = 45;
constexpr double kDefaultWeightUpper = 65;
// Beyond these no body weighs: such a number is a slip of the app or of the user.
constexpr double kLightestWeight = 0;
constexpr double kHeaviestWeight = 1000;

// In these states the progress text counts up from the period's start instead of down to its end.
// Unknown belongs here too, so a period without an end date can still show how long it has run.
bool isElapsedState(State state) {
    return state == State::manualModeAfterEndEating || state == State::manualModeAfterEndFasting ||
           state == State::manualPlanEating || state == State::manualPlanFasting ||
           state == State::unknown;
}

// Both limits are included: 0 and 1000 pass, -1 and 1001 do not. NaN and infinities are refused
// first.
bool isPlausibleWeight(double weight) {
    return std::isfinite(weight) && weight >= kLightestWeight && weight <= kHeaviestWeight;
}

// Takes its argument by value so that callers can move a finished list in without copying it.
template <class T>
std::vector<T> reversed(std::vector<T> values) {
    std::reverse(values.begin(), values.end());
    return values;
}

// Weeks without a usable weight are skipped, so positions here no longer match the weeks; use the
// result for the extremes only.
std::vector<double> weightsOf(const AppGroupWeigth& record) {
    std::vector<double> weights;
    for (const auto& week : record.weightWeeks) {
        if (week.weightLog && isPlausibleWeight(*week.weightLog))
            weights.push_back(*week.weightLog);
    }
    return weights;
}

// The lowest label and the step between the five labels; none without weights.
std::optional<std::pair<double, double>> weightAxis(const AppGroupWeigth& record) {
    const auto weights = weightsOf(record);
    if (weights.empty()) return std::nullopt;
    const auto [minimum, maximum] = std::minmax_element(weights.begin(), weights.end());
    // Copied out of the iterators to keep the arithmetic below readable; weights is not empty at
    // this point, so both are valid.
    const double min = *minimum;
    const double max = *maximum;
    // Equal extremes would make the step calculation divide by zero inside fmod. A single weight
    // of 70 takes the last return instead and gets labels from 68 to 72, with itself in the
    // middle.
    if (max != min) {
        const double q = (max - min) * 0.25;
        // Example: weights from 73 to 93 give q = 5, and 73 leaves 3 over, so the step is 5 + 3 =
        // 8.
        const double step = std::ceil(q) + std::floor(std::fmod(min, q));
        // Guards the one-weight axis in for any step that could not place the labels.
        if (std::isfinite(step) && step > 0) {
            // Continuing the example, 73 leaves 1 over 8, so the lowest label is 73 - 1 - 8 = 64
            // and the five labels are 64, 72, 80, 88 and 96. A minimum that is already a multiple
            // of the step goes down by 2 instead.
            const double r = std::fmod(min, step);
            return std::pair{r == 0 ? min - 2 : min - r - step, step};
        }
    }
    return std::pair{min - 2, 1.0};
}

}  // namespace

EntryBuilder::EntryBuilder(const ProviderSharedObjects& shared, const AppGroupSnapshot& snapshot)
    : shared_(shared), snapshot_(snapshot) {}

std::vector<Entry> EntryBuilder::makeEntries() const {
    const Calendar calendar = shared_.calendar();
    // Read once, so that both entries are measured from the same moment.
    const Date now = shared_.now();
    // What depends on the record alone is the same in both entries.
    const std::string stateTitle = makeStateTitle();
    const std::string waterGoal = makeWaterGoal();
    const auto weightDates = makeWeightDates();
    const auto weightValues = makeWeightValues();
    const auto weightLogs = makeWeightLogs();
    const auto eatingParts = makeEatingParts();
    const auto fastingParts = makeFastingParts();
    std::vector<Entry> entries;
    for (int i = 0; i < 2; ++i) {
        platform::DateComponents minutes;
        minutes.minute = i;
        // The calendar may fail to give a date. The helpers take the optional and fall back to
        // empty or zero results, and the entry itself is then dated now.
        const std::optional<Date> date = calendar.dateByAdding(minutes, now, false);
        const State state = currentState(date);

        std::string end;
        if (const auto& record = snapshot_.core(); record && record->periodType) {
            // Type 1 goes to the eating text and any other to the fasting text, which itself
            // accepts only 0.
            end = *record->periodType == 1 ? eatingEnd(state, date) : fastingEnd(state, date);
        }

        // Sample values stand unless a fasting stage is found, so the body status has an image and
        // a title even while eating or without a record.
        std::string imageName = kSampleBodyStatusImageName;
        std::string hours = kSampleBodyStatusHours;
        std::string title;
        if (auto period = periodForDate(date)) {
            imageName = period->imageName();
            // The unit is requested for a count of one, whatever number precedes it.
            hours = period->hoursText() + " " + hourUnitText(UnitsStyle::brief, 1);
            title = shared_.localizedString(period->titleKey());
        } else {
            title = shared_.localizedString(kSampleBodyStatusTitleKey);
        }

        // The values are matched to Entry's members by position. Many neighbours are strings, so
        // swapping two of them would still compile; keep this list in the declared order.
        entries.push_back(Entry{
            date.value_or(now),
            state,
            stateTitle,
            makeProgressTitle(state),
            makeEndTitle(state),
            makeProgress(state, date),
            std::move(end),
            makePercent(state, date),
            waterGoal,
            makeWaterLog(date),
            makeWaterDonePercentage(date),
            makeWaterProgress(date),
            weightDates,
            weightValues,
            weightLogs,
            eatingParts,
            fastingParts,
            std::move(imageName),
            std::move(hours),
            std::move(title),
        });
    }
    return entries;
}

// ---------------------------------------------------------------------------------------
// State and captions

State EntryBuilder::currentState(std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    if (!record || !date) return State::unknown;
    // A manual plan is decided before the control mode and needs no end date, only a period type.
    if (record->isManualPlan) {
        if (!record->periodType) return State::unknown;
        return *record->periodType == 1 ? State::manualPlanEating : State::manualPlanFasting;
    }
    // Manual control compares the moment with the period's end, whereas automatic control below
    // goes by the type alone.
    if (shared_.planControlMode() == PlanControlMode::manual) return manualModeState(*date);
    if (!record->periodEndDate || !record->periodType) return State::unknown;
    return *record->periodType == 1 ? State::autoModeEating : State::autoModeFasting;
}

State EntryBuilder::manualModeState(Date date) const {
    const auto& record = snapshot_.core();
    if (!record || !record->periodType || !record->periodEndDate) return State::unknown;
    const std::int64_t type = *record->periodType;
    // The end itself counts as over: with an end at 12:00, 11:59 is before it and 12:00 is after.
    if (date < *record->periodEndDate) {
        if (type == 1) return State::manualModeBeforeEndEating;
        if (type == 0) return State::manualModeBeforeEndFasting;
    }
    return type == 1 ? State::manualModeAfterEndEating : State::manualModeAfterEndFasting;
}

std::string EntryBuilder::makeStateTitle() const {
    const auto& record = snapshot_.core();
    // Depends on the record's type and not on the state, so the title can appear even when the
    // state is unknown.
    if (!record || !record->periodType) return "";
    return shared_.localizedString(*record->periodType == 1 ? kEatingWindowKey : kYoureFastingKey);
}

// Keeps the caption in step with makeProgress: states that count down get a "closes in" or "ends
// in" key, and those that count up get a "for" key. Unknown has no caption, though its elapsed
// time may still be shown.
std::string EntryBuilder::makeProgressTitle(State state) const {
    switch (state) {
        case State::autoModeEating:
        case State::manualModeBeforeEndEating:
            return shared_.localizedString(kClosesInKey);
        case State::autoModeFasting:
        case State::manualModeBeforeEndFasting:
            return shared_.localizedString(kEndsInKey);
        case State::manualModeAfterEndEating:
        case State::manualPlanEating:
            return shared_.localizedString(kOpenForKey);
        case State::manualModeAfterEndFasting:
        case State::manualPlanFasting:
            return shared_.localizedString(kFastingForKey);
        case State::unknown:
            break;
    }
    return "";
}

std::string EntryBuilder::makeEndTitle(State state) const {
    switch (state) {
        case State::autoModeEating:
        case State::manualModeBeforeEndEating:
            return shared_.localizedString(kFastingStartsAtKey);
        case State::autoModeFasting:
        case State::manualModeBeforeEndFasting:
            return shared_.localizedString(kWindowOpensAtKey);
        // Once the end has passed, eatingEnd and fastingEnd return no time, so this caption stands
        // alone.
        case State::manualModeAfterEndEating:
            return shared_.localizedString(kTimeToFastKey);
        case State::manualModeAfterEndFasting:
            return shared_.localizedString(kTimeToEatKey);
        // Manual plans show no end time, hence no caption for one.
        case State::manualPlanEating:
        case State::manualPlanFasting:
        case State::unknown:
            break;
    }
    return "";
}

// ---------------------------------------------------------------------------------------
// Progress, end and ring

std::string EntryBuilder::durationText(double seconds) const {
    platform::DateComponentsFormatter formatter;
    formatter.setLocale(shared_.locale());
    // Only hours and minutes are used, so 5400 seconds come out as one hour and 30 minutes, and
    // days are not split off. A formatter that yields nothing gives an empty text.
    formatter.setAllowedUnits({Calendar::Component::hour, Calendar::Component::minute});
    formatter.setUnitsStyle(UnitsStyle::abbreviated);
    return formatter.string(seconds).value_or("");
}

std::string EntryBuilder::endText(Date end) const {
    // Both entries normally share the same end, so the second reuses the first one's text. The
    // date is the only cache key, which holds as long as the locale and time zone stay the same
    // for this builder.
    if (endText_ && endText_->first == end) return endText_->second;
    platform::DateFormatter formatter;
    formatter.setLocale(shared_.locale());
    // The zone comes from the shared calendar, so the printed time agrees with the day arithmetic
    // done elsewhere.
    formatter.setTimeZone(shared_.calendar().timeZone());
    formatter.setDateFormat(kEndTimeFormat);
    endText_.emplace(end, formatter.string(end));
    return endText_->second;
}

std::string EntryBuilder::makeProgress(State state, std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    // Tested before the type, since elapsed time needs only a start: a period begun at 14:00 shows
    // 9000 seconds at 16:30.
    if (isElapsedState(state)) {
        if (!date || !record || !record->periodStartDate) return "";
        return durationText(date->timeIntervalSince(*record->periodStartDate));
    }
    if (!record || !record->periodType) return "";
    return *record->periodType == 1 ? eatingProgress(state, date) : fastingProgress(state, date);
}

std::string EntryBuilder::eatingProgress(State state, std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    // Comparing the optional with 1 also rejects a missing type, because an empty optional is
    // unequal to any value.
    if (!record || record->periodType != 1 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeEating && state != State::manualModeBeforeEndEating) return "";
    // Time left, end minus moment: with an end at 20:00 the entry for 18:45 formats 4500 seconds
    // and the next one 4440.
    return durationText(record->periodEndDate->timeIntervalSince(*date));
}

std::string EntryBuilder::fastingProgress(State state, std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    // The mirror of eatingProgress for type 0; a missing type is not taken for 0.
    if (!record || record->periodType != 0 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeFasting && state != State::manualModeBeforeEndFasting) return "";
    return durationText(record->periodEndDate->timeIntervalSince(*date));
}

std::string EntryBuilder::eatingEnd(State state, std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    // The same conditions as in eatingProgress, so the end time and the countdown appear and
    // vanish together.
    if (!record || record->periodType != 1 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeEating && state != State::manualModeBeforeEndEating) return "";
    return endText(*record->periodEndDate);
}

std::string EntryBuilder::fastingEnd(State state, std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    // These conditions must stay equal to those of fastingProgress for the same reason.
    if (!record || record->periodType != 0 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeFasting && state != State::manualModeBeforeEndFasting) return "";
    return endText(*record->periodEndDate);
}

double EntryBuilder::makePercent(State state, std::optional<Date> date) const {
    if (!date) return 0;
    const auto& record = snapshot_.core();
    if (!record || !record->periodStartDate) return 0;
    // A manually controlled period past its end shows a full ring without any division.
    if (state == State::manualModeAfterEndEating || state == State::manualModeAfterEndFasting)
        return 1;
    // These states have no end to measure against, so the ring stays empty.
    if (state == State::manualPlanEating || state == State::manualPlanFasting ||
        state == State::unknown)
        return 0;
    if (!record->periodEndDate) return 0;
    const Date start = *record->periodStartDate;
    const Date end = *record->periodEndDate;
    // For a period from 12:00 to 20:00 the fraction at 14:00 is 2 / 8 = 0.25. Equal start and end
    // divide by zero, which for doubles gives infinity or NaN and is handled next.
    const double fraction = date->timeIntervalSince(start) / end.timeIntervalSince(start);
    // A period without length (or beyond the range of doubles) is either over or not begun.
    if (!std::isfinite(fraction)) return *date >= end ? 1 : 0;
    return fraction;
}

// ---------------------------------------------------------------------------------------
// Fasting stage

std::optional<FastingPeriod> EntryBuilder::periodForDate(std::optional<Date> date) const {
    const auto& record = snapshot_.core();
    // Stages exist only for a fasting period with a known start; otherwise makeEntries keeps its
    // sample values.
    if (!record || record->periodType != 0 || !record->periodStartDate || !date)
        return std::nullopt;
    // The stage needs fractional hours: 5400 seconds are passed as 1.5. The period's end plays no
    // part, so the stage goes on advancing after it.
    return FastingPeriod::forHours(date->timeIntervalSince(*record->periodStartDate) /
                                   kSecondsPerHour);
}

std::string EntryBuilder::hourUnitText(UnitsStyle style, std::int64_t hours) const {
    platform::DateComponentsFormatter formatter;
    formatter.setLocale(shared_.locale());
    formatter.setUnitsStyle(style);
    formatter.setZeroFormattingBehavior(platform::DateComponentsFormatter::dropAll);
    // The label alone: cutting digits and blanks out of a formatted text leaves other
    // scripts' digits and narrow spaces behind.
    return formatter.unitLabel(Calendar::Component::hour, hours).value_or("");
}

// ---------------------------------------------------------------------------------------
// Water

bool EntryBuilder::isWaterFromToday(const AppGroupWater& water, std::optional<Date> date) const {
    if (!date) return false;
    // The log, percentage and progress of one entry ask about the same moment, so the calendar is
    // consulted once for all three. The next entry has another date and replaces the answer, which
    // matters when it falls past midnight.
    if (!waterDay_ || waterDay_->first != *date) {
        waterDay_.emplace(*date,
                          shared_.calendar().isDate(water.date, *date, Calendar::Component::day));
    }
    return waterDay_->second;
}

std::string EntryBuilder::makeWaterGoal() const {
    const auto& water = snapshot_.water();
    // Not tied to the day: yesterday's goal remains visible while the amounts below return to
    // zero.
    return water ? water->goal : "";
}

std::string EntryBuilder::makeWaterLog(std::optional<Date> date) const {
    const auto& water = snapshot_.water();
    if (!water || !date) return "";
    // A log from another day becomes zero in the record's own unit, so "ml" gives "0ml".
    return isWaterFromToday(*water, date) ? water->log : kZeroAmount + water->unit;
}

std::string EntryBuilder::makeWaterDonePercentage(std::optional<Date> date) const {
    const auto& water = snapshot_.water();
    // Without a record the percentage is still "0%", while the log text is empty.
    if (!water || !isWaterFromToday(*water, date)) return kZeroPercent;
    return water->donePercentage;
}

double EntryBuilder::makeWaterProgress(std::optional<Date> date) const {
    const auto& water = snapshot_.water();
    // Uses the same day test as the texts, so the drawn progress never shows an old day beside a
    // zero amount.
    if (!water || !isWaterFromToday(*water, date)) return 0;
    return water->progress;
}

// ---------------------------------------------------------------------------------------
// Weight

AppGroupWeigth EntryBuilder::chartWeeks(const AppGroupWeigth& record) {
    AppGroupWeigth chart;
    // The record may hold fewer or more weeks than the chart. Its newest weeks come first, so
    // taking the front drops the oldest.
    const std::size_t shown = std::min(record.weightWeeks.size(), kChartWeeks);
    chart.weightWeeks.assign(record.weightWeeks.begin(),
                             record.weightWeeks.begin() + static_cast<std::ptrdiff_t>(shown));
    // The places of older weeks the record does not reach stay empty.
    chart.weightWeeks.resize(kChartWeeks);
    for (auto& week : chart.weightWeeks) {
        // Only the weight is cleared. The week keeps its label and parts, so the lists stay
        // aligned.
        if (week.weightLog && !isPlausibleWeight(*week.weightLog)) week.weightLog.reset();
    }
    return chart;
}

const std::optional<AppGroupWeigth>& EntryBuilder::chart() const {
    // Two levels of optional: the outer one says whether the chart has been prepared, the inner
    // one whether a weight record exists. A missing record is therefore remembered as well.
    if (!chart_) {
        const auto& weight = snapshot_.weight();
        chart_.emplace(weight ? std::optional(chartWeeks(*weight)) : std::nullopt);
    }
    return *chart_;
}

std::vector<std::string> EntryBuilder::makeWeightDates() const {
    const auto& weight = chart();
    if (!weight) return {};
    std::vector<std::string> dates;
    // Padded weeks contribute empty labels; dropping them would shift the dates against the other
    // weight lists.
    for (const auto& week : weight->weightWeeks) dates.push_back(week.date);
    // The record runs from newest to oldest, and each list by week is turned round to run from
    // oldest to newest.
    return reversed(std::move(dates));
}

std::vector<std::string> EntryBuilder::makeWeightValues() const {
    const auto& weight = chart();
    if (!weight) return {};
    const auto axis = weightAxis(*weight);
    // A record without a usable weight has no axis, so there are no labels even though the dates
    // are still filled.
    if (!axis) return {};
    std::vector<std::string> labels;
    // Built from the bottom up and then reversed: with a lowest label of 64 and a step of 8 the
    // result is 96, 88, 80, 72, 64.
    for (int i = 0; i < 5; ++i) {
        labels.push_back(
            platform::String::format(kWeightLabelFormat, {axis->first + axis->second * i}));
    }
    return reversed(std::move(labels));
}

std::pair<double, double> EntryBuilder::weightRange(const AppGroupWeigth& record) {
    const auto axis = weightAxis(record);
    // The default keeps the range from being empty when there is no weight. makeWeightLogs then
    // has no week to place on it.
    if (!axis) return {kDefaultWeightLower, kDefaultWeightUpper};
    // Five labels span four steps, so 64 with a step of 8 gives the range 64 to 96.
    return {axis->first, axis->first + 4 * axis->second};
}

std::vector<std::optional<CGFloat>> EntryBuilder::makeWeightLogs() const {
    const auto& weight = chart();
    if (!weight) return {};
    const auto [lower, upper] = weightRange(*weight);
    std::vector<std::optional<CGFloat>> heights;
    for (const auto& week : weight->weightWeeks) {
        std::optional<CGFloat> height;
        if (week.weightLog) {
            // Measured from the top: the upper label is 0 and the lower one 1. On the range 64 to
            // 96 a weight of 80 gives 1 - 16 / 32 = 0.5.
            const double value = 1 - (*week.weightLog - lower) / (upper - lower);
            if (std::isfinite(value)) height = value;
        }
        // Added even when empty, so that a week without a weight leaves a gap instead of moving
        // its neighbours.
        heights.push_back(height);
    }
    return reversed(std::move(heights));
}

std::vector<std::optional<CGFloat>> EntryBuilder::makeEatingParts() const {
    const auto& weight = chart();
    if (!weight) return {};
    std::vector<std::optional<CGFloat>> parts;
    // Copied as stored, without scaling or a range check; a missing part stays missing.
    for (const auto& week : weight->weightWeeks) parts.push_back(week.eatingPart);
    return reversed(std::move(parts));
}

std::vector<std::optional<CGFloat>> EntryBuilder::makeFastingParts() const {
    const auto& weight = chart();
    if (!weight) return {};
    std::vector<std::optional<CGFloat>> parts;
    for (const auto& week : weight->weightWeeks) parts.push_back(week.fastingPart);
    // Reversed like the eating parts, so equal positions in both lists belong to the same week.
    return reversed(std::move(parts));
}

}  // namespace ostrel::widget
