#include "OstrelWidgetExtension/Provider.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <limits>

#include "OstrelKit/foundation/AnyCoders.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/core/Clock.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel::widget {

namespace {

using platform::Calendar;
using platform::Date;
using UnitsStyle = platform::DateComponentsFormatter::UnitsStyle;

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
constexpr const char* kWeightLabelFormat = "%.0f";
constexpr const char* kZeroPercent = "0%";
constexpr const char* kZeroAmount = "0";

// The sample entry.
constexpr const char* kSampleProgress = "10hr 15m";
constexpr const char* kSampleEnd = "19:30";
constexpr double kSamplePercent = 0.75;
constexpr const char* kSampleWaterGoal = "2L";
constexpr const char* kSampleWaterLog = "0.75L";
constexpr const char* kSampleWaterDonePercentage = "50%";
constexpr double kSampleWaterProgress = 0.5;
const std::vector<std::string> kSampleWeightDates{"1 Sep", "8 Sep", "15 Sep", "22 Sep", "29 Sep"};
const std::vector<std::string> kSampleWeightValues{"65", "60", "55", "50", "45"};
const std::vector<std::optional<CGFloat>> kSampleWeightLogs{0.3, 0.4, 0.5, 0.6, 0.7};
const std::vector<std::optional<CGFloat>> kSampleParts{0.5, 0.5, 0.5, 0.5, 0.5};
constexpr const char* kSampleBodyStatusImageName = "7296hours";
constexpr const char* kSampleBodyStatusHours = "72-96 hr";
constexpr const char* kSampleBodyStatusTitleKey = "fasting.timeline.period.10.title";

constexpr double kSecondsPerHour = 3600;
constexpr double kSecondsPerDay = 86400;
// Dates beyond this many seconds from 2001 are not rolled: the calendar cannot be trusted
// with them, and no app writes them.
constexpr double kLargestRollableDate = 1e13;
// An end further behind now than this is first moved on by whole days (or goal cycles),
// which leaves the same periods as stepping through every one of them.
constexpr double kCatchUpThreshold = 3 * kSecondsPerDay;

constexpr double kDefaultWeightLower = 45;
constexpr double kDefaultWeightUpper = 65;

AnyDecoder jsonDecoder() { return AnyDecoder(std::make_shared<platform::JSONDecoder>()); }
AnyEncoder jsonEncoder() { return AnyEncoder(std::make_shared<platform::JSONEncoder>()); }

bool isRollable(Date date) { return std::fabs(date.timeIntervalSinceReferenceDate()) <= kLargestRollableDate; }

// The date's day at the other date's hour, minute and second; a time in a skipped hour moves
// past the gap, a repeated hour takes its first occurrence. None when the calendar forms none.
std::optional<Date> withTimeComponent(const Calendar& calendar, Date date, Date timeOf) {
    const auto time = calendar.dateComponents(
        {Calendar::Component::hour, Calendar::Component::minute, Calendar::Component::second}, timeOf);
    const auto midnight = calendar.dateBySettingHour(0, 0, 0, date, Calendar::MatchingPolicy::nextTime,
                                                     Calendar::RepeatedTimePolicy::first,
                                                     Calendar::SearchDirection::forward);
    if (!midnight) return std::nullopt;
    return calendar.dateBySettingHour(time.hour.value_or(0), time.minute.value_or(0), time.second.value_or(0),
                                      *midnight, Calendar::MatchingPolicy::nextTimePreservingSmallerComponents,
                                      Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward);
}

std::int64_t alternate(std::int64_t type) { return type == 0 ? 1 : 0; }

bool isElapsedState(State state) {
    return state == State::manualModeAfterEndEating || state == State::manualModeAfterEndFasting ||
           state == State::manualPlanEating || state == State::manualPlanFasting || state == State::unknown;
}

template <class T>
std::vector<T> reversed(std::vector<T> values) {
    std::reverse(values.begin(), values.end());
    return values;
}

std::vector<double> weightsOf(const AppGroupWeigth& record) {
    std::vector<double> weights;
    for (const auto& week : record.weightWeeks) {
        if (week.weightLog) weights.push_back(*week.weightLog);
    }
    return weights;
}

// The lowest label and the step between the five labels; none without weights.
std::optional<std::pair<double, double>> weightAxis(const AppGroupWeigth& record) {
    const auto weights = weightsOf(record);
    if (weights.empty()) return std::nullopt;
    const auto [minimum, maximum] = std::minmax_element(weights.begin(), weights.end());
    const double min = *minimum;
    const double max = *maximum;
    if (max != min) {
        const double q = (max - min) * 0.25;
        const double step = std::ceil(q) + std::floor(std::fmod(min, q));
        // Negative or enormous weights can leave no usable step; they get the one-weight axis.
        if (std::isfinite(step) && step > 0) {
            const double r = std::fmod(min, step);
            return std::pair{r == 0 ? min - 2 : min - r - step, step};
        }
    }
    return std::pair{min - 2, 1.0};
}

// The app group's suite, opened again only when its file has moved (a new $OSTREL_HOME):
// opening it costs more than a whole request, as the last connection to close removes its
// write-ahead log.
class ReusedSuite {
public:
    std::shared_ptr<platform::UserDefaults> get() {
        std::lock_guard lock(mutex_);
        const auto path = platform::UserDefaults::pathForSuite(std::string(kAppGroupIdentifier));
        if (!suite_ || !path || suite_->path() != *path) suite_ = sharedUserDefaults();
        return suite_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<platform::UserDefaults> suite_;
};

}  // namespace

Provider::SharedObjects Provider::SharedObjects::process() {
    return {
        [reuse = std::make_shared<ReusedSuite>()] { return reuse->get(); },
        [] { return Setting::planControlMode().value(); },
        [] { return platform::Clock::now(); },
        [] { return Calendar::current(); },
        [] { return platform::Locale::current(); },
        [](const std::string& key) { return LocalizedString(key, ""); },
    };
}

Provider::Provider() : Provider(SharedObjects::process()) {}

struct Provider::RequestCache {
    struct Decoded {
        platform::Data bytes;
        std::any value;  // the optional record those bytes decode to
    };
    std::map<std::string, Decoded> records;
    std::map<std::string, std::string> texts;
};

Provider::Provider(SharedObjects shared) : shared_(std::move(shared)) {}

Provider::Provider(SharedObjects shared, std::shared_ptr<RequestCache> cache)
    : shared_(std::move(shared)), cache_(std::move(cache)) {
    // The language cannot change within a request, so each text is looked up once.
    shared_.localizedString = [lookup = std::move(shared_.localizedString), cache = cache_](const std::string& key) {
        auto found = cache->texts.find(key);
        if (found == cache->texts.end()) found = cache->texts.emplace(key, lookup(key)).first;
        return found->second;
    };
}

template <class T>
std::optional<T> Provider::readRecord(const std::string& key) const {
    auto suite = shared_.suite();
    if (!suite) return std::nullopt;
    auto bytes = suite->data(key);
    if (!bytes) return std::nullopt;
    if (cache_) {
        if (auto found = cache_->records.find(key); found != cache_->records.end() && found->second.bytes == *bytes) {
            return std::any_cast<std::optional<T>>(found->second.value);
        }
    }
    std::optional<T> value;
    try {
        value = jsonDecoder().decode<T>(*bytes);
    } catch (const std::exception&) {
        // Undecodable bytes read as no record; they stay stored.
    }
    if (cache_) cache_->records.insert_or_assign(key, RequestCache::Decoded{std::move(*bytes), value});
    return value;
}

Entry Provider::placeholder(const platform::TimelineProviderContext&) const { return placeholderEntry(); }

void Provider::getSnapshot(const platform::TimelineProviderContext&, SnapshotCompletion completion) const {
    completion(placeholderEntry());
}

void Provider::getTimeline(const platform::TimelineProviderContext&, TimelineCompletion completion) const {
    // One connection to the suite serves the whole request; every read still goes to it.
    SharedObjects bound = shared_;
    bound.suite = [suite = shared_.suite()] { return suite; };
    const Provider request(std::move(bound), std::make_shared<RequestCache>());
    std::vector<Entry> entries;
    if (auto record = request.loadAppGroupCore(); record && record->periodType) entries = request.makeEntries();
    completion(platform::Timeline<Entry>(std::move(entries), platform::TimelineReloadPolicy::atEnd()));
}

Entry Provider::placeholderEntry() const {
    return {
        shared_.now(),
        State::autoModeEating,
        shared_.localizedString(kEatingWindowKey),
        shared_.localizedString(kClosesInKey),
        shared_.localizedString(kFastingStartsAtKey),
        kSampleProgress,
        kSampleEnd,
        kSamplePercent,
        kSampleWaterGoal,
        kSampleWaterLog,
        kSampleWaterDonePercentage,
        kSampleWaterProgress,
        kSampleWeightDates,
        kSampleWeightValues,
        kSampleWeightLogs,
        kSampleParts,
        kSampleParts,
        kSampleBodyStatusImageName,
        kSampleBodyStatusHours,
        shared_.localizedString(kSampleBodyStatusTitleKey),
    };
}

// ---------------------------------------------------------------------------------------
// Records

std::optional<Provider::StoredCore> Provider::loadStoredCore(const platform::UserDefaults& suite) const {
    auto bytes = suite.data(std::string(AppGroupCore::storageKey));
    if (!bytes) return std::nullopt;
    std::optional<AppGroupCore> record;
    try {
        record = jsonDecoder().decode<AppGroupCoreDictionary>(*bytes).currentRecord();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!record) return std::nullopt;
    return StoredCore{std::move(*bytes), std::move(*record)};
}

std::optional<AppGroupCore> Provider::loadAppGroupCore() const {
    auto dictionary = readRecord<AppGroupCoreDictionary>(std::string(AppGroupCore::storageKey));
    if (!dictionary) return std::nullopt;
    return dictionary->currentRecord();
}

std::optional<AppGroupWater> Provider::loadWater() const {
    return readRecord<AppGroupWater>(std::string(AppGroupWater::storageKey));
}

std::optional<AppGroupWeigth> Provider::loadWeight() const {
    return readRecord<AppGroupWeigth>(std::string(AppGroupWeigth::storageKey));
}

// ---------------------------------------------------------------------------------------
// Entries

std::vector<Entry> Provider::makeEntries() const {
    advancePeriodIfNeeded();
    const Calendar calendar = shared_.calendar();
    const Date now = shared_.now();
    std::vector<Entry> entries;
    for (int i = 0; i < 2; ++i) {
        platform::DateComponents minutes;
        minutes.minute = i;
        const std::optional<Date> date = calendar.dateByAdding(minutes, now, false);
        const State state = currentState(date);

        std::string end;
        if (auto record = loadAppGroupCore(); record && record->periodType) {
            end = *record->periodType == 1 ? eatingEnd(state, date) : fastingEnd(state, date);
        }

        std::string imageName = kSampleBodyStatusImageName;
        std::string hours = kSampleBodyStatusHours;
        std::string title;
        if (auto period = periodForDate(date)) {
            imageName = period->imageName();
            hours = period->hoursText() + " " + hourUnitText(UnitsStyle::brief, 1);
            title = shared_.localizedString(period->titleKey());
        } else {
            title = shared_.localizedString(kSampleBodyStatusTitleKey);
        }

        entries.push_back(Entry{
            date.value_or(now),
            state,
            makeStateTitle(),
            makeProgressTitle(state),
            makeEndTitle(state),
            makeProgress(state, date),
            std::move(end),
            makePercent(state, date),
            makeWaterGoal(),
            makeWaterLog(date),
            makeWaterDonePercentage(date),
            makeWaterProgress(date),
            makeWeightDates(),
            makeWeightValues(),
            makeWeightLogs(),
            makeEatingParts(),
            makeFastingParts(),
            std::move(imageName),
            std::move(hours),
            std::move(title),
        });
    }
    return entries;
}

// ---------------------------------------------------------------------------------------
// Roll-forward

void Provider::advancePeriodIfNeeded() const {
    const State state = currentState(shared_.now());
    if (state != State::autoModeEating && state != State::autoModeFasting) return;
    auto suite = shared_.suite();
    if (!suite) return;
    // The bytes read here are the ones the write-back insists on finding again.
    auto stored = loadStoredCore(*suite);
    if (!stored) return;
    const AppGroupCore& record = stored->record;
    if (!record.periodStartDate || !record.periodEndDate || !(*record.periodEndDate < shared_.now())) return;
    if (record.planTypeValue < 0 || record.planTypeValue > 3 || !record.periodType) return;
    if (!isRollable(*record.periodEndDate) || !isRollable(shared_.now())) return;

    Date start = *record.periodStartDate;
    const auto next = record.planTypeValue == 2 ? advanceByGoals(record, start) : advanceByTimesOfDay(record, start);
    if (!next) return;
    savePeriod(start, next->first, next->second, stored->bytes);
}

std::optional<std::pair<Date, std::int64_t>> Provider::advanceByTimesOfDay(const AppGroupCore& record,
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
                auto later = calendar.dateByAdding(Calendar::Component::day, static_cast<int>(days), end);
                if (!later) return std::nullopt;
                auto moved = withTimeComponent(calendar, *later, type == 1 ? *record.planEndTime : *record.planStartTime);
                if (!moved) return std::nullopt;
                end = *moved;
            }
            cycleStart = end;
        }
        const Date newStart = std::max(end, storedEnd);
        auto newEnd = withTimeComponent(calendar, end, type == 0 ? *record.planEndTime : *record.planStartTime);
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

std::optional<std::pair<Date, std::int64_t>> Provider::advanceByGoals(const AppGroupCore& record,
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

bool Provider::savePeriod(Date start, Date end, std::int64_t type, const platform::Data& expectedBytes) const {
    auto suite = shared_.suite();
    if (!suite) return false;
    std::optional<AppGroupCore> record;
    try {
        record = jsonDecoder().decode<AppGroupCoreDictionary>(expectedBytes).currentRecord();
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
        bytes = jsonEncoder().encode(AppGroupCoreDictionary{{{shared_.now(), {*record}}}});
    } catch (const std::exception& error) {
        shared_defaults_detail::logEncodingFailure(key, error);
        return false;
    }
    // The app may have written its own record since it was read; then the app's one stays.
    return suite->setIfUnchanged(platform::PropertyListValue(std::move(bytes)), key,
                                 platform::PropertyListValue(expectedBytes));
}

// ---------------------------------------------------------------------------------------
// State and captions

State Provider::currentState(std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (!record || !date) return State::unknown;
    if (record->isManualPlan) {
        if (!record->periodType) return State::unknown;
        return *record->periodType == 1 ? State::manualPlanEating : State::manualPlanFasting;
    }
    if (shared_.planControlMode() == PlanControlMode::manual) return manualModeState(*date);
    if (!record->periodEndDate || !record->periodType) return State::unknown;
    return *record->periodType == 1 ? State::autoModeEating : State::autoModeFasting;
}

State Provider::manualModeState(Date date) const {
    const auto record = loadAppGroupCore();
    if (!record || !record->periodType || !record->periodEndDate) return State::unknown;
    const std::int64_t type = *record->periodType;
    if (date < *record->periodEndDate) {
        if (type == 1) return State::manualModeBeforeEndEating;
        if (type == 0) return State::manualModeBeforeEndFasting;
    }
    return type == 1 ? State::manualModeAfterEndEating : State::manualModeAfterEndFasting;
}

std::string Provider::makeStateTitle() const {
    const auto record = loadAppGroupCore();
    if (!record || !record->periodType) return "";
    return shared_.localizedString(*record->periodType == 1 ? kEatingWindowKey : kYoureFastingKey);
}

std::string Provider::makeProgressTitle(State state) const {
    switch (state) {
        case State::autoModeEating:
        case State::manualModeBeforeEndEating: return shared_.localizedString(kClosesInKey);
        case State::autoModeFasting:
        case State::manualModeBeforeEndFasting: return shared_.localizedString(kEndsInKey);
        case State::manualModeAfterEndEating:
        case State::manualPlanEating: return shared_.localizedString(kOpenForKey);
        case State::manualModeAfterEndFasting:
        case State::manualPlanFasting: return shared_.localizedString(kFastingForKey);
        case State::unknown: break;
    }
    return "";
}

std::string Provider::makeEndTitle(State state) const {
    switch (state) {
        case State::autoModeEating:
        case State::manualModeBeforeEndEating: return shared_.localizedString(kFastingStartsAtKey);
        case State::autoModeFasting:
        case State::manualModeBeforeEndFasting: return shared_.localizedString(kWindowOpensAtKey);
        case State::manualModeAfterEndEating: return shared_.localizedString(kTimeToFastKey);
        case State::manualModeAfterEndFasting: return shared_.localizedString(kTimeToEatKey);
        case State::manualPlanEating:
        case State::manualPlanFasting:
        case State::unknown: break;
    }
    return "";
}

// ---------------------------------------------------------------------------------------
// Progress, end and ring

std::string Provider::durationText(double seconds) const {
    platform::DateComponentsFormatter formatter;
    formatter.setLocale(shared_.locale());
    formatter.setAllowedUnits({Calendar::Component::hour, Calendar::Component::minute});
    formatter.setUnitsStyle(UnitsStyle::abbreviated);
    return formatter.string(seconds).value_or("");
}

std::string Provider::endText(Date end) const {
    platform::DateFormatter formatter;
    formatter.setLocale(shared_.locale());
    formatter.setTimeZone(shared_.calendar().timeZone());
    formatter.setDateFormat(kEndTimeFormat);
    return formatter.string(end);
}

std::string Provider::makeProgress(State state, std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (isElapsedState(state)) {
        if (!date || !record || !record->periodStartDate) return "";
        return durationText(date->timeIntervalSince(*record->periodStartDate));
    }
    if (!record || !record->periodType) return "";
    return *record->periodType == 1 ? eatingProgress(state, date) : fastingProgress(state, date);
}

std::string Provider::eatingProgress(State state, std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (!record || record->periodType != 1 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeEating && state != State::manualModeBeforeEndEating) return "";
    return durationText(record->periodEndDate->timeIntervalSince(*date));
}

std::string Provider::fastingProgress(State state, std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (!record || record->periodType != 0 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeFasting && state != State::manualModeBeforeEndFasting) return "";
    return durationText(record->periodEndDate->timeIntervalSince(*date));
}

std::string Provider::eatingEnd(State state, std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (!record || record->periodType != 1 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeEating && state != State::manualModeBeforeEndEating) return "";
    return endText(*record->periodEndDate);
}

std::string Provider::fastingEnd(State state, std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (!record || record->periodType != 0 || !date || !record->periodEndDate) return "";
    if (state != State::autoModeFasting && state != State::manualModeBeforeEndFasting) return "";
    return endText(*record->periodEndDate);
}

double Provider::makePercent(State state, std::optional<Date> date) const {
    if (!date) return 0;
    const auto record = loadAppGroupCore();
    if (!record || !record->periodStartDate) return 0;
    if (state == State::manualModeAfterEndEating || state == State::manualModeAfterEndFasting) return 1;
    if (state == State::manualPlanEating || state == State::manualPlanFasting || state == State::unknown) return 0;
    if (!record->periodEndDate) return 0;
    const Date start = *record->periodStartDate;
    const Date end = *record->periodEndDate;
    const double fraction = date->timeIntervalSince(start) / end.timeIntervalSince(start);
    // A period without length (or beyond the range of doubles) is either over or not begun.
    if (!std::isfinite(fraction)) return *date >= end ? 1 : 0;
    return fraction;
}

// ---------------------------------------------------------------------------------------
// Fasting stage

std::optional<FastingPeriod> Provider::periodForDate(std::optional<Date> date) const {
    const auto record = loadAppGroupCore();
    if (!record || record->periodType != 0 || !record->periodStartDate || !date) return std::nullopt;
    return FastingPeriod::forHours(date->timeIntervalSince(*record->periodStartDate) / kSecondsPerHour);
}

std::string Provider::hourUnitText(UnitsStyle style, std::int64_t hours) const {
    platform::DateComponentsFormatter formatter;
    formatter.setLocale(shared_.locale());
    formatter.setUnitsStyle(style);
    formatter.setZeroFormattingBehavior(platform::DateComponentsFormatter::dropAll);
    // The label alone: cutting digits and blanks out of a formatted text leaves other
    // scripts' digits and narrow spaces behind.
    return formatter.unitLabel(Calendar::Component::hour, hours).value_or("");
}

// ---------------------------------------------------------------------------------------
// Water and weight

bool Provider::isWaterFromToday(const AppGroupWater& water, std::optional<Date> date) const {
    return date && shared_.calendar().isDate(water.date, *date, Calendar::Component::day);
}

std::string Provider::makeWaterGoal() const {
    const auto water = loadWater();
    return water ? water->goal : "";
}

std::string Provider::makeWaterLog(std::optional<Date> date) const {
    const auto water = loadWater();
    if (!water || !date) return "";
    return isWaterFromToday(*water, date) ? water->log : kZeroAmount + water->unit;
}

std::string Provider::makeWaterDonePercentage(std::optional<Date> date) const {
    const auto water = loadWater();
    if (!water || !isWaterFromToday(*water, date)) return kZeroPercent;
    return water->donePercentage;
}

double Provider::makeWaterProgress(std::optional<Date> date) const {
    const auto water = loadWater();
    if (!water || !isWaterFromToday(*water, date)) return 0;
    return water->progress;
}

std::vector<std::string> Provider::makeWeightDates() const {
    const auto weight = loadWeight();
    if (!weight) return {};
    std::vector<std::string> dates;
    for (const auto& week : weight->weightWeeks) dates.push_back(week.date);
    return reversed(std::move(dates));
}

std::vector<std::string> Provider::makeWeightValues() const {
    const auto weight = loadWeight();
    if (!weight) return {};
    const auto axis = weightAxis(*weight);
    if (!axis) return {};
    std::vector<std::string> labels;
    for (int i = 0; i < 5; ++i) {
        labels.push_back(platform::String::format(kWeightLabelFormat, {axis->first + axis->second * i}));
    }
    return reversed(std::move(labels));
}

std::pair<double, double> Provider::weightRange(const AppGroupWeigth& record) {
    const auto axis = weightAxis(record);
    if (!axis) return {kDefaultWeightLower, kDefaultWeightUpper};
    return {axis->first, axis->first + 4 * axis->second};
}

std::vector<std::optional<CGFloat>> Provider::makeWeightLogs() const {
    const auto weight = loadWeight();
    if (!weight) return {};
    const auto [lower, upper] = weightRange(*weight);
    std::vector<std::optional<CGFloat>> heights;
    for (const auto& week : weight->weightWeeks) {
        std::optional<CGFloat> height;
        if (week.weightLog) {
            const double value = 1 - (*week.weightLog - lower) / (upper - lower);
            // A weight too large to place has no point on the chart.
            if (std::isfinite(value)) height = value;
        }
        heights.push_back(height);
    }
    return reversed(std::move(heights));
}

std::vector<std::optional<CGFloat>> Provider::makeEatingParts() const {
    const auto weight = loadWeight();
    if (!weight) return {};
    std::vector<std::optional<CGFloat>> parts;
    for (const auto& week : weight->weightWeeks) parts.push_back(week.eatingPart);
    return reversed(std::move(parts));
}

std::vector<std::optional<CGFloat>> Provider::makeFastingParts() const {
    const auto weight = loadWeight();
    if (!weight) return {};
    std::vector<std::optional<CGFloat>> parts;
    for (const auto& week : weight->weightWeeks) parts.push_back(week.fastingPart);
    return reversed(std::move(parts));
}

}  // namespace ostrel::widget
