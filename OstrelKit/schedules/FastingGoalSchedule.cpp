/*
 * Finds the next eating window by walking forward: a fast starts where the previous window ends at
 * the latest, and its target duration and window type give the following window. The walk begins
 * at the most recent window or, without one, at the start date. An edit of the coming window
 * becomes an override keyed by the start of its fast, which the duration and type lookups consult
 * during the walk. The remaining code stores, compares and describes this state. No lock is taken
 * here, so callers on several threads must do their own ordering.
 */
#include "OstrelKit/schedules/FastingGoalSchedule.h"

#include <algorithm>
#include <cmath>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/DoubleText.h"
#include "platform/coding/CodingErrors.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

using platform::Calendar;
using platform::Date;

namespace {

Date startOfDay(const Calendar& calendar, Date date) {
    // If the calendar finds no midnight, the date comes back unrounded.
    return calendar
        .dateBySettingHour(0, 0, 0, date, Calendar::MatchingPolicy::nextTime,
                           Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward)
        .value_or(date);
}

// The type an edited window asks for, held to what a stored type may hold, so that the
// override written from it reads back.
WindowType storableType(const Window& window) {
    const auto hours = window.type().hours();
    if (!hours) return WindowType::flexible();
    const double maximumHours = WindowType::kMaximumStoredSeconds / 60 / 60;
    // NaN is replaced before the clamp because it compares false with both bounds and would pass
    // through unchanged.
    return WindowType::timed(std::clamp(std::isnan(*hours) ? 0.0 : *hours, 0.0, maximumHours));
}

}  // namespace

void FastingGoalSchedule::Mode::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    // The presence of a date is what marks a single fast, so the name and the date are written
    // from the same test and cannot disagree.
    if (date_) {
        container->encode(kSingleFastName, kModeNameKey);
        container->encode(*date_, kDateKey);
    } else {
        container->encode(kRepeatingName, kModeNameKey);
    }
}

FastingGoalSchedule::Mode FastingGoalSchedule::Mode::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    const auto name = container->decode<std::string>(kModeNameKey);
    // The date is required for a single fast and ignored for a repeating one. An unknown name
    // throws instead of falling back to a mode.
    if (name == kSingleFastName) return singleFast(container->decode<Date>(kDateKey));
    if (name == kRepeatingName) return repeating();
    throw platform::DecodingError::dataCorruptedError(kModeNameKey, container->codingPath(),
                                                      kInvalidModeMessage);
}

void FastingGoalSchedule::Override::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(fastStartTime, kFastStartTimeKey);
    container->encode(targetFastingDuration, kTargetFastingDurationKey);
    container->encode(windowType, kWindowTypeKey);
}

FastingGoalSchedule::Override FastingGoalSchedule::Override::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    const Date start = container->decode<Date>(kFastStartTimeKey);
    const double duration = container->decode<double>(kTargetFastingDurationKey);
    return {start, duration, container->decode<WindowType>(kWindowTypeKey)};
}

FastingGoalSchedule::FastingGoalSchedule(Mode mode, double targetFastingDuration,
                                         WindowType windowType, Date startDate)
    : targetFastingDuration_(targetFastingDuration),
      windowType_(windowType),
      mode_(mode),
      startDate_(startDate) {}

void FastingGoalSchedule::setTargetFastingDuration(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, is refused too. Exactly
    // 604800 is accepted, and so is a negative value, which the search has to cope with.
    if (!(seconds <= kMaximumFastingDuration)) {
        platform::fatalError("`targetFastingDuration` (" + doubleDescription(seconds) +
                             ") is greater than the maximum allowed fasting duration.");
    }
    targetFastingDuration_ = seconds;
}

ScheduleType FastingGoalSchedule::type() const {
    return ScheduleType::fastingGoal(mode_.isRepeating() ? ScheduleType::RepeatStrategy::repeating
                                                         : ScheduleType::RepeatStrategy::single);
}

double FastingGoalSchedule::targetFastingDuration(Date forFastStartingAt) const {
    // The match is exact, with no tolerance, so an override applies only if the search arrives at
    // the very same start time. A fast starting a fraction of a second away gets the schedule's
    // own values.
    if (explicitOverride_ && explicitOverride_->fastStartTime == forFastStartingAt) {
        return explicitOverride_->targetFastingDuration;
    }
    return targetFastingDuration_;
}

WindowType FastingGoalSchedule::windowType(Date forFastStartingAt) const {
    if (explicitOverride_ && explicitOverride_->fastStartTime == forFastStartingAt) {
        return explicitOverride_->windowType;
    }
    return windowType_;
}

std::shared_ptr<Window> FastingGoalSchedule::nextEatingWindow(Date onOrAfter) const {
    const Calendar calendar = Calendar::current();
    const auto singleFastDay = mode_.singleFastDate()
                                   ? std::optional(startOfDay(calendar, *mode_.singleFastDate()))
                                   : std::nullopt;
    std::shared_ptr<Window> previous;
    for (int pass = 0; pass < kMaximumSearchPasses; ++pass) {
        // The first pass starts from stored state and later passes from the window just computed.
        // The edit method below picks its fast start by the same rule as the first pass, and the
        // two must stay in step or overrides stop matching.
        const Date fastStart = previous            ? previous->latestPossibleEndDate()
                               : mostRecentWindow_ ? mostRecentWindow_->latestPossibleEndDate()
                                                   : startDate_;
        // A fast from 20:00 with a target of 57600 seconds puts the window at 12:00 the next day.
        const Date fastEnd = fastStart.addingTimeInterval(targetFastingDuration(fastStart));
        auto candidate = std::make_shared<Window>(fastEnd, windowType(fastStart));

        // At most one window a day: none on the day of the most recent one.
        if (mostRecentWindow_ &&
            calendar.isDate(candidate->startDate(), mostRecentWindow_->startDate(),
                            Calendar::Component::day)) {
            // If the most recent window ran from 06:00 to 08:00 and the goal is 10 hours, the
            // candidate at 18:00 falls on the same day and moves to 00:00 of the next, keeping its
            // type. Later passes still compare with that stored window, not with the one computed
            // before.
            const Date followingMidnight =
                addingDays(normalizedAtMidnight(candidate->startDate()), 1);
            candidate = std::make_shared<Window>(followingMidnight, candidate->type());
        }
        // A candidate before the start date ends the walk, and the answer is counted as a fresh
        // fast from the moment asked about. This happens when the most recent window lies well
        // before a start date that has since moved.
        if (candidate->startDate() < startDate_) {
            return std::make_shared<Window>(
                onOrAfter.addingTimeInterval(targetFastingDuration(onOrAfter)),
                windowType(fastStart));
        }
        // Whole days are compared, so the time of day in the mode's date does not matter. For a
        // date of the 5th at 15:00, a fast starting on the 5th at 22:00 still yields a window,
        // while one starting on the 6th yields none.
        if (singleFastDay && *singleFastDay < startOfDay(calendar, fastStart)) return nullptr;
        // A window starting exactly at the moment asked about counts as the next one.
        if (!(candidate->startDate() < onOrAfter)) return candidate;
        // A chain that comes back to where it was (a zero-length fast before a 0-hour
        // window, or a fast the following-midnight rule holds in place) would never end.
        // One that moves backwards, from a negative goal, ends before the start above.
        if (candidate->latestPossibleEndDate() == fastStart) return nullptr;
        previous = std::move(candidate);
    }
    return nullptr;
}

void FastingGoalSchedule::updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) {
    const Date fastStart =
        mostRecentWindow_ ? mostRecentWindow_->latestPossibleEndDate() : startDate_;
    const WindowType type = storableType(*window);
    if (fastStart < window->startDate()) {
        // The duration is measured from the fast start the search will use, so adding it back
        // gives the edited start. With a fast from 20:00 and a window moved to 13:00, the override
        // holds 17 hours, or 61200 seconds.
        explicitOverride_ =
            Override{fastStart, window->startDate().timeIntervalSince(fastStart), type};
        // The start date must not be later than the edited window, or the search would discard it
        // as lying before the start.
        startDate_ = fastStart;
    } else {
        // The edited window begins at or before the fast start, which leaves no positive duration,
        // so a zero-length fast is recorded at the window's own start.
        explicitOverride_ = Override{window->startDate(), 0, type};
        startDate_ = window->startDate();
    }
}

void FastingGoalSchedule::updatePreviousEatingWindow(const std::shared_ptr<Window>& window) {
    // The copy keeps later changes to the caller's window out of the search. The plain setter for
    // this field shares the object instead.
    mostRecentWindow_ = window ? window->copy() : nullptr;
}

void FastingGoalSchedule::didBecomeActive(Date date) { startDate_ = date; }

bool FastingGoalSchedule::isEqual(const WindowSchedule& other) const {
    // The cast gives null for any other kind of schedule, which then compares unequal.
    const auto* goal = dynamic_cast<const FastingGoalSchedule*>(&other);
    return goal != nullptr && targetFastingDuration_ == goal->targetFastingDuration_ &&
           windowType_ == goal->windowType_ && mode_ == goal->mode_ &&
           explicitOverride_ == goal->explicitOverride_ &&
           std::fabs(startDate_.timeIntervalSince(goal->startDate_)) < 1.0;
}

std::string FastingGoalSchedule::description() const {
    return std::string(mode_.isRepeating() ? "RepeatingFastingGoalSchedule"
                                           : "FastingGoalSchedule") +
           " { targetFastingDuration: " + doubleDescription(targetFastingDuration_ / 60 / 60) +
           " hours, windowType: " + windowType_.caseDescription() + " }";
}

void FastingGoalSchedule::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(targetFastingDuration_, kTargetFastingDurationKey);
    container->encode(windowType_, kWindowTypeKey);
    if (mostRecentWindow_) {
        container->encode(mostRecentWindow_, kMostRecentWindowKey);
    } else {
        // An absent value is written as an explicit null, which is why decoding reads this key and
        // the override with decodeIfPresent.
        container->encodeNil(kMostRecentWindowKey);
    }
    container->encode(mode_, kModeKey);
    container->encode(startDate_, kStartDateKey);
    if (explicitOverride_) {
        container->encode(*explicitOverride_, kExplicitOverrideKey);
    } else {
        container->encodeNil(kExplicitOverrideKey);
    }
}

std::shared_ptr<FastingGoalSchedule> FastingGoalSchedule::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    const double target = container->decode<double>(kTargetFastingDurationKey);
    auto windowType = container->decode<WindowType>(kWindowTypeKey);
    auto mostRecent = container->decodeIfPresent<std::shared_ptr<Window>>(kMostRecentWindowKey);
    const Mode mode = container->decode<Mode>(kModeKey);
    const Date startDate = container->decode<Date>(kStartDateKey);
    auto explicitOverride = container->decodeIfPresent<Override>(kExplicitOverrideKey);
    auto schedule = std::make_shared<FastingGoalSchedule>(mode, target, windowType, startDate);
    // The constructor has no parameters for these two, so they are filled in afterwards.
    schedule->mostRecentWindow_ = mostRecent.value_or(nullptr);
    schedule->explicitOverride_ = explicitOverride;
    return schedule;
}

std::shared_ptr<FastingGoalSchedule> FastingGoalSchedule::decodeLegacyArchive(
    platform::NSCoder& /*coder*/) {
    platform::fatalError(kArchivingUnsupportedMessage);
}

void FastingGoalSchedule::encodeWithCoder(platform::NSCoder& /*coder*/) const {
    platform::fatalError(kArchivingUnsupportedMessage);
}

}  // namespace ostrel
