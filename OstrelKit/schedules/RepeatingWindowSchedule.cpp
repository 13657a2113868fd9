/*
 * Finds the next window of a recurring plan by walking forward day by day over a map of weekday
 * templates. A daily strategy is first expanded into such a map, so one search serves both kinds.
 * The one-off override and the start date can change after construction and are read afresh by
 * each search, while no method here replaces the strategy. Constructors and decoders all end in
 * the constructor that takes a strategy, and decodeFields() reads the stored record for this class
 * and the fasting-plan subclass alike.
 */
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"

#include <cmath>

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/coding/CodingErrors.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

using platform::Date;

namespace {

constexpr const char* kWeeklyDescription = "RepeatingWindowSchedule { weekdayTemplates: ... }";
constexpr const char* kDailyDescriptionPrefix = "RepeatingWindowSchedule { dailyTemplate: ";
// Far more days than a schedule with any weekday window needs (eight at most); only a
// calendar that cannot move forward gets here.
constexpr int kMaximumDaysSearched = 15;

// Null equals only null. Settling that first means isEqual() is reached with two real windows.
bool sameOptionalWindow(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    if (!lhs || !rhs) return !lhs && !rhs;
    return lhs->isEqual(*rhs);
}

}  // namespace

bool weekdayTemplatesEqual(const WeekdayTemplates& lhs, const WeekdayTemplates& rhs) {
    // With equal sizes, finding each left-hand day on the right leaves no right-hand day over, so
    // one pass is enough. A day mapped to null still differs from a missing day: the sizes or the
    // find() tell them apart.
    if (lhs.size() != rhs.size()) return false;
    for (const auto& [day, window] : lhs) {
        const auto other = rhs.find(day);
        if (other == rhs.end() || !sameOptionalWindow(window, other->second)) return false;
    }
    return true;
}

RepeatingWindowSchedule::RepeatStrategy RepeatingWindowSchedule::RepeatStrategy::daily(
    std::shared_ptr<Window> templateWindow) {
    return RepeatStrategy(Kind::daily, std::move(templateWindow), {});
}

RepeatingWindowSchedule::RepeatStrategy RepeatingWindowSchedule::RepeatStrategy::weekly(
    WeekdayTemplates weekdayTemplates) {
    // The half that belongs to the other kind stays null or empty, so kind() must be checked
    // before a template is read.
    return RepeatStrategy(Kind::weekly, nullptr, std::move(weekdayTemplates));
}

bool RepeatingWindowSchedule::RepeatStrategy::operator==(const RepeatStrategy& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ == Kind::daily) return sameOptionalWindow(dailyTemplate_, other.dailyTemplate_);
    return weekdayTemplatesEqual(weekdayTemplates_, other.weekdayTemplates_);
}

RepeatingWindowSchedule::RepeatingWindowSchedule(std::shared_ptr<Window> dailyTemplate,
                                                 Date startDate)
    : RepeatingWindowSchedule(RepeatStrategy::daily(std::move(dailyTemplate)), startDate, nullptr) {
}

RepeatingWindowSchedule::RepeatingWindowSchedule(const WeekdayTemplates& weekdayTemplates,
                                                 Date startDate)
    : RepeatingWindowSchedule(RepeatStrategy::weekly([&] {
                                  // The delegated constructor needs a finished strategy, so the
                                  // map is built in a lambda called on the spot. The null test
                                  // keeps copy() from being called for a day without a window.
                                  WeekdayTemplates onTheirDays;
                                  for (const auto& [day, window] : weekdayTemplates) {
                                      onTheirDays.emplace(day,
                                                          window ? window->copy(day) : nullptr);
                                  }
                                  return onTheirDays;
                              }()),
                              startDate, nullptr) {}

RepeatingWindowSchedule::RepeatingWindowSchedule(RepeatStrategy strategy, Date startDate,
                                                 std::shared_ptr<Window> explicitOverride)
    : repeatStrategy_(std::move(strategy)),
      explicitOverride_(std::move(explicitOverride)),
      startDate_(startDate) {}

WeekdayTemplates RepeatingWindowSchedule::weekdayTemplates() const {
    // The map is returned by value but its windows are shared: adding a day to the result leaves
    // the schedule alone, while changing a window in it changes the schedule's own.
    if (repeatStrategy_.kind() == RepeatStrategy::Kind::weekly)
        return repeatStrategy_.weekdayTemplates();
    using platform::Calendar;
    const auto& daily = *repeatStrategy_.dailyTemplate();
    const Calendar calendar = Calendar::current();
    // Only hour, minute and second are taken, read in the current calendar, so the result depends
    // on the calendar's time zone at the time of the call.
    const auto time = calendar.dateComponents(
        {Calendar::Component::hour, Calendar::Component::minute, Calendar::Component::second},
        daily.startDate());
    WeekdayTemplates result;
    for (int raw = DayOfWeek::sunday.rawValue(); raw <= DayOfWeek::saturday.rawValue(); ++raw) {
        const DayOfWeek day = *DayOfWeek::fromRawValue(raw);
        platform::DateComponents matching;
        matching.weekday = day.rawValue();
        matching.hour = time.hour;
        matching.minute = time.minute;
        matching.second = time.second;
        // The search looks strictly after the template's start. A template on Wednesday at 12:00
        // gives Thursday the next day but Wednesday a week later. A time skipped by a clock
        // change, such as 02:30, moves to 03:30, and a repeated time takes its first occurrence.
        const auto start = calendar.nextDate(
            daily.startDate(), matching,
            Calendar::MatchingPolicy::nextTimePreservingSmallerComponents,
            Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward);
        // A weekday for which no date is found gets no entry, which the search treats like a day
        // without a window.
        if (start) result.emplace(day, std::make_shared<Window>(*start, daily.type()));
    }
    return result;
}

ScheduleType RepeatingWindowSchedule::type() const {
    return repeatStrategy_.kind() == RepeatStrategy::Kind::daily ? ScheduleType::daily()
                                                                 : ScheduleType::weekly();
}

std::shared_ptr<Window> RepeatingWindowSchedule::nextEatingWindow(Date onOrAfter) const {
    // Moments before the start date are raised to it, so neither templates nor the override can
    // yield an earlier window.
    Date t = onOrAfter < startDate_ ? startDate_ : onOrAfter;
    const WeekdayTemplates templates = weekdayTemplates();
    bool anyWindow = false;
    for (const auto& entry : templates) anyWindow = anyWindow || entry.second != nullptr;
    // Without any template the override is the sole candidate and is returned however far ahead it
    // lies; the walk below would see it only within its limited number of days.
    if (!anyWindow) {
        if (explicitOverride_ && !(explicitOverride_->startDate() < t))
            return explicitOverride_->copy();
        return nullptr;
    }
    // Eight passes cover the longest wait. With only Monday at 12:00 planned and a call on Monday
    // at 13:00, the first pass finds the window already begun and the eighth reaches the next
    // Monday.
    for (int day = 0; day < kMaximumDaysSearched; ++day) {
        bool passDay = false;
        // The override counts only when the walk reaches its day, so a template window on an
        // earlier day is returned before it.
        if (explicitOverride_ && isOnSameDayAs(explicitOverride_->startDate(), t)) {
            // An override that has begun also hides its day's template window.
            if (!(explicitOverride_->startDate() < t)) return explicitOverride_->copy();
            passDay = true;
        }
        if (!passDay) {
            const auto entry = templates.find(DayOfWeek::forDate(t));
            if (entry != templates.end() && entry->second) {
                const Window& templateWindow = *entry->second;
                // Just the template's time of day and type are used; the date comes from the day
                // being searched.
                const Date candidate = withTimeComponent(t, templateWindow.startDate());
                // A window starting exactly at the moment still counts.
                if (!(candidate < t))
                    return std::make_shared<Window>(candidate, templateWindow.type());
            }
        }
        // Going to midnight first opens the whole next day. Carrying 13:00 over from a call at
        // that time would wrongly pass by a 12:00 window.
        t = addingDays(normalizedAtMidnight(t), 1);
    }
    return nullptr;
}

void RepeatingWindowSchedule::updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) {
    // The schedule shares this object with the caller, and null removes the override.
    explicitOverride_ = window;
}

// Past windows have no influence on a recurring plan, so there is nothing to record.
void RepeatingWindowSchedule::updatePreviousEatingWindow(
    const std::shared_ptr<Window>& /*window*/) {}

void RepeatingWindowSchedule::didBecomeActive(Date date) { startDate_ = date; }

bool RepeatingWindowSchedule::isEqual(const WindowSchedule& other) const {
    const auto* repeating = dynamic_cast<const RepeatingWindowSchedule*>(&other);
    // The tolerance makes this equality non-transitive: start dates at 0 s and 0.6 s match, as do
    // 0.6 s and 1.2 s, but 0 s and 1.2 s do not.
    return repeating != nullptr && repeatStrategy_ == repeating->repeatStrategy_ &&
           sameOptionalWindow(explicitOverride_, repeating->explicitOverride_) &&
           std::fabs(startDate_.timeIntervalSince(repeating->startDate_)) < 1;
}

std::string RepeatingWindowSchedule::description() const {
    if (repeatStrategy_.kind() == RepeatStrategy::Kind::weekly) return kWeeklyDescription;
    return kDailyDescriptionPrefix + repeatStrategy_.dailyTemplate()->description() + " }";
}

void RepeatingWindowSchedule::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(startDate_, kStartDateKey);
    if (explicitOverride_) container->encode(explicitOverride_, kExplicitOverrideKey);
    // No field names the kind. Exactly one template key is written, and decodeFields() tells
    // weekly from daily by which one it finds.
    if (repeatStrategy_.kind() == RepeatStrategy::Kind::weekly) {
        container->encode(repeatStrategy_.weekdayTemplates(), kWeekdayTemplatesKey);
    } else {
        container->encode(repeatStrategy_.dailyTemplate(), kDailyTemplateKey);
    }
}

RepeatingWindowSchedule::StoredFields RepeatingWindowSchedule::decodeFields(
    platform::Decoder& decoder) {
    auto container = decoder.container();
    const Date startDate = container->decode<Date>(kStartDateKey);
    auto explicitOverride =
        container->decodeIfPresent<std::shared_ptr<Window>>(kExplicitOverrideKey);
    // The weekday templates take precedence if both keys are there. A null under that key counts
    // as absent and leads to the daily template.
    if (container->contains(kWeekdayTemplatesKey) && !container->decodeNil(kWeekdayTemplatesKey)) {
        auto templates = container->decode<WeekdayTemplates>(kWeekdayTemplatesKey);
        return {RepeatStrategy::weekly(std::move(templates)), startDate,
                explicitOverride.value_or(nullptr)};
    }
    return {RepeatStrategy::daily(container->decode<std::shared_ptr<Window>>(kDailyTemplateKey)),
            startDate, explicitOverride.value_or(nullptr)};
}

std::shared_ptr<RepeatingWindowSchedule> RepeatingWindowSchedule::decode(
    platform::Decoder& decoder) {
    auto fields = decodeFields(decoder);
    return std::shared_ptr<RepeatingWindowSchedule>(new RepeatingWindowSchedule(
        std::move(fields.strategy), fields.startDate, std::move(fields.explicitOverride)));
}

void RepeatingWindowSchedule::encodeWithCoder(platform::NSCoder& /*coder*/) const {
    platform::fatalError(Window::kArchivingUnsupportedMessage);
}

std::shared_ptr<FastingPlanWindowSchedule> FastingPlanWindowSchedule::decode(
    platform::Decoder& decoder) {
    auto fields = decodeFields(decoder);
    // Reads the same record as the base class, so the caller's choice of class, not the stored
    // fields, decides which type of schedule results.
    return std::shared_ptr<FastingPlanWindowSchedule>(new FastingPlanWindowSchedule(
        std::move(fields.strategy), fields.startDate, std::move(fields.explicitOverride)));
}

}  // namespace ostrel
