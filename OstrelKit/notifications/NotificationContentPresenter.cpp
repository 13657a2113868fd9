/*
 * Turns windows and daily times into notification texts through localized lookups. The presenter
 * holds no state of its own; what varies comes from the arguments, the current calendar, the
 * random source and the shared window source. Texts that speak of a fast first work out its length
 * in seconds, from two neighbouring windows or through manualControlFastLength, and hand it to
 * hoursText for rounding and wording. When no usable length is found, they fall back to the
 * overload without arguments, so the caller gets a text either way.
 */
#include "OstrelKit/notifications/NotificationContentPresenter.h"

#include <cmath>

#include "OstrelKit/foundation/ApplicationExtension.h"
#include "OstrelKit/foundation/DateFormatting.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "platform/core/RandomSource.h"
#include "platform/core/StringReplace.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

using platform::Date;

constexpr double kSecondsPerHour = 3600;
constexpr double kLongestFast = 604800;  // 7 days
// Titles and bodies are needed for each number from 1 to this count. Raising it without adding
// both would let a draw pick a number that has no text.
constexpr int kWaterTextCount = 11;
// The date pattern for the full weekday name, such as Monday.
constexpr const char* kWeekdayFormat = "EEEE";

// The plain text and the text with hours have separate keys but share one comment for translators.
// The fasting constants below are paired in the same way.
constexpr const char* kHourBeforeWindowComment = "An hour before window subtitle";
constexpr const char* kHourBeforeWindowSubtitleKey = "reminder_an_hour_before_window_subtitle";
constexpr const char* kHourBeforeWindowHoursKey =
    "reminder_an_hour_before_window_hh-hours_subtitle";
constexpr const char* kHourBeforeFastingComment = "An hour before fasting subtitle";
constexpr const char* kHourBeforeFastingSubtitleKey = "reminder_an_hour_before_fasting_subtitle";
constexpr const char* kHourBeforeFastingHoursKey =
    "reminder_an_hour_before_nn-hour-fasting_subtitle";
// Used by windowClosedTimeToFastSubtitle and as the fallback of windowClosedSubtitle, so both give
// the same text.
constexpr const char* kTimeToFastKey = "Time to fast!";
constexpr const char* kTimeToFastComment =
    "Body of alert notifying the user that their fasting period has began.";
constexpr const char* kWindowOpenedComment =
    "Body of alert notifying the user that their eating window just opened / started.";
constexpr const char* kWaterTitlePrefix = "water_tracker_local_title_";
constexpr const char* kWaterBodyPrefix = "water_tracker_local_body_";

// For texts without arguments. Some keys are English sentences and others are identifiers; either
// way the key is what the lookup goes by, so rewording one here also means changing its entry in
// the string tables.
std::string text(const char* key, const char* comment = "") {
    return LocalizedString(key, comment);
}

std::string timeText(Date date) { return DateFormatting::timeString(date, std::nullopt); }

// Hours to the nearest half, filled into the format, with whole numbers written without
// their ".0" and half hours with "½".
std::string hoursText(double seconds, const char* formatKey, const char* comment) {
    // Doubling, rounding and halving gives steps of half an hour: 57000 seconds are 15.83 hours,
    // doubled 31.67, rounded 32, so 16. 59400 seconds stay at 16.5.
    const double hours = std::round(seconds / kSecondsPerHour * 2) / 2;
    std::string result = LocalizedString(formatKey, platform::FormatArgument(hours), comment);
    // Both decimal signs are handled because the number may be written with a point or a comma,
    // depending on the locale: "16.0" and "16,0" both become "16". The replacement runs on the
    // finished sentence, after the number has been filled in.
    platform::replaceAll(result, ".0", "");
    platform::replaceAll(result, ",0", "");
    return String::usingFractionalHalfHourSymbol(result);
}

}  // namespace

std::string NotificationContentPresenter::hourBeforeWindowTitle() const {
    return text("reminder_an_hour_before_window_title", "An hour before window title");
}

std::string NotificationContentPresenter::hourBeforeWindowSubtitle() const {
    return text(kHourBeforeWindowSubtitleKey, kHourBeforeWindowComment);
}

std::string NotificationContentPresenter::windowOpenTitle() const {
    return text(
        "Window Open",
        "Title of an alert notifying the user that their eating window just opened / started");
}

std::string NotificationContentPresenter::recommendationSubtitle() const {
    return text("recommendations_reminder_feedback", "Recommendation notification subtitle");
}

// Needs no window and so names no end time; windowOpenSubtitle is the one that does.
std::string NotificationContentPresenter::genericWindowOpenSubtitle() const {
    return text("Good news, your window just opened!",
                "Body of alert notifying the user that their eating window just opened / started.");
}

std::string NotificationContentPresenter::halfOfFastingTitle() const {
    return text("reminder_half_of_fasting_title", "Half of fasting title");
}

std::string NotificationContentPresenter::halfOfFastingSubtitle() const {
    return text("reminder_half_of_fasting_subtitle", "Half of fasting subtitle");
}

std::string NotificationContentPresenter::windowClosedTitle() const {
    // The key contains the typographic apostrophe. A straight one would be a different key and
    // miss the entry.
    return text(
        "It\u2019s time to fast!",
        "Title of an alert notifying the user that their eating window just closed / ended");
}

std::string NotificationContentPresenter::windowClosedTimeToFastSubtitle() const {
    return text(kTimeToFastKey, kTimeToFastComment);
}

std::string NotificationContentPresenter::hourBeforeFastingTitle() const {
    return text("reminder_an_hour_before_fasting_title", "An hour before fasting title");
}

std::string NotificationContentPresenter::hourBeforeFastingSubtitle() const {
    return text(kHourBeforeFastingSubtitleKey, kHourBeforeFastingComment);
}

std::string NotificationContentPresenter::flexibleWindowReminderTitle() const {
    return text(
        "Window Status",
        "Title of an alert notifying the user about the status of their current eating window");
}

// The hours in this text and the next two are fixed wording and not computed, so whoever plans
// these notifications has to choose times that match.
std::string NotificationContentPresenter::flexibleWindowFiveHourReminderSubtitle() const {
    return text(
        "Your flexible window has been open for five hours and counting.",
        "Body of an alert notifying the user that their flexible eating window has been open "
        "for five hours");
}

std::string NotificationContentPresenter::flexibleWindowTenHourReminderSubtitle() const {
    return text(
        "Your flexible window has been open for ten hours and counting.",
        "Body of an alert notifying the user that their flexible eating window has been open "
        "for ten hours");
}

std::string NotificationContentPresenter::flexibleWindowTwentyHourSubtitle() const {
    return text(
        "Your flexible window has been open for 20 hours, so we closed it automatically.",
        "Body of an alert notifying the user that their flexible eating window has been open "
        "for 20 hours");
}

std::string NotificationContentPresenter::windowOpenManualControlTitle() const {
    return text("window.open.manual.control.title");
}

std::string NotificationContentPresenter::windowClosedManualControlTitle() const {
    return text("window.close.manual.control.title");
}

NotificationContentPresenter::Texts NotificationContentPresenter::singleChallengeLocalsTexts()
    const {
    // Title first, body second, as in the other pairs; both are plain strings, so a swap would
    // still compile.
    return {text("challenges.single.reminder.title"), text("challenges.single.reminder.body")};
}

NotificationContentPresenter::Texts NotificationContentPresenter::multChallengeFinishLocalsTexts()
    const {
    return {text("challenges.multi.finish.reminder.title"),
            text("challenges.multi.finish.reminder.body")};
}

NotificationContentPresenter::Texts NotificationContentPresenter::multChallengeRemindLocalsTexts()
    const {
    return {text("challenges.multi.reminder.title"), text("challenges.multi.reminder.body")};
}

NotificationContentPresenter::Texts NotificationContentPresenter::weightRemindLocalsTexts() const {
    return {text("weight.log.reminder.title"), text("weight.log.reminder.body")};
}

NotificationContentPresenter::Texts NotificationContentPresenter::waterTrackerLocalsTexts() const {
    // Drawn once and used for both keys: a 7 gives water_tracker_local_title_7 and
    // water_tracker_local_body_7. A second draw could join a title to the body of another text.
    const std::string n = std::to_string(platform::RandomSource::uniform(1, kWaterTextCount));
    return {LocalizedString(kWaterTitlePrefix + n, "Water tracker title"),
            LocalizedString(kWaterBodyPrefix + n, "Water tracker body")};
}

std::string NotificationContentPresenter::windowOpenSubtitle(const Window& window) const {
    const std::optional<Date> end = window.endDate();
    // A window without an end date is a flexible one that is still open, so there is no time to
    // eat until.
    if (!end) {
        return text(
            "Your flexible window just opened!",
            "Body of alert notifying the user that their flexible eating window just opened / "
            "started.");
    }
    return LocalizedString("Good news, your window just opened! You can eat until %@.",
                           timeText(*end), kWindowOpenedComment);
}

std::string NotificationContentPresenter::windowClosedSubtitle(
    const Window& window, const std::shared_ptr<const Window>& nextWindow) const {
    const std::optional<Date> end = window.endDate();
    // Both dates are needed below: the end decides how the next start is worded, and the next
    // window supplies that start.
    if (!end || !nextWindow) return text(kTimeToFastKey, kTimeToFastComment);
    const Date start = nextWindow->startDate();
    const platform::Calendar calendar = platform::Calendar::current();
    using Component = platform::Calendar::Component;
    // Calendar days, not weekdays: a window a week away is not "at 2:00 pm".
    if (calendar.isDate(*end, start, Component::day)) {
        return LocalizedString("Your next eating window starts at %@.", timeText(start),
                               "Body of alert notifying the user that their window has ended.");
    }
    // Moves the end on by one day and compares days, not elapsed hours. An end on Monday at 20:00
    // becomes Tuesday at 20:00, so a start on Tuesday at 12:00 is "tomorrow" although it is only
    // 16 hours away.
    if (calendar.isDate(addingDays(*end, 1), start, Component::day)) {
        return LocalizedString(
            "Your next eating window starts tomorrow at %@.", timeText(start),
            "Body of alert notifying the user that their eating window has ended.");
    }
    // The numbered placeholders let a translation put the time before the weekday. The arguments
    // must stay in this order, weekday first.
    return LocalizedString(
        "Your next eating window starts on %1$@ at %2$@.",
        DateFormatting::stringWithFormat(start, kWeekdayFormat), timeText(start),
        "Body of alert notifying the user that their window has ended. For example, "
        "'Your next eating window starts on Monday at 2:00pm.'");
}

std::string NotificationContentPresenter::hourBeforeWindowSubtitle(
    const Window& window, const std::shared_ptr<const Window>&) const {
    std::shared_ptr<const Window> previous;
    // The shared source may be null. Then there is no previous window, and the plain text is used.
    if (auto source = NotificationWindowSource::shared()) previous = source->windowBefore(window);
    // Empty when there is no previous window and also when that window has no end; the two cases
    // are treated alike from here on.
    const std::optional<Date> previousEnd = previous ? previous->endDate() : std::nullopt;
    if (previousEnd && window.startDate() > *previousEnd) {
        const double fast = std::abs(window.startDate().timeIntervalSince(*previousEnd));
        // A fast of exactly 604800 seconds still passes and reads as 168 hours, while
        // hourBeforeFastingSubtitle turns to its plain text at that same length.
        if (fast != 0 && fast <= kLongestFast) {
            return hoursText(fast, kHourBeforeWindowHoursKey, kHourBeforeWindowComment);
        }
    }
    return hourBeforeWindowSubtitle();
}

std::string NotificationContentPresenter::hourBeforeFastingSubtitle(
    const Window& window, const std::shared_ptr<const Window>& nextWindow) const {
    const std::optional<Date> end = window.endDate();
    // The next window must start strictly after this one ends. Windows that touch or overlap leave
    // no fast to measure and get the plain text.
    if (end && nextWindow && nextWindow->startDate() > *end) {
        const double fast = std::abs(nextWindow->startDate().timeIntervalSince(*end));
        if (fast < kLongestFast) {
            return hoursText(fast, kHourBeforeFastingHoursKey, kHourBeforeFastingComment);
        }
    }
    return hourBeforeFastingSubtitle();
}

// Only the times of day matter; the days on which the two dates fall are dropped. The result is in
// seconds, ready for hoursText.
std::optional<double> NotificationContentPresenter::manualControlFastLength(Date startDate,
                                                                            Date endDate) {
    // Both times are moved to the same day first, since subtracting the original dates would also
    // count the days between them.
    const std::optional<Date> end = ol(endDate).convertToToday();
    const std::optional<Date> start = ol(startDate).convertToToday();
    if (!end || !start) return std::nullopt;
    // A window across midnight ends today before it starts again today; otherwise the fast
    // runs from today's end to tomorrow's start.
    if (ol(endDate).timeIsEarlerThanTimeFrom(startDate)) return start->timeIntervalSince(*end);
    // For a window from 12:00 to 20:00, the fast runs from 20:00 today to 12:00 tomorrow, which is
    // 16 hours. Without the added day the result would be negative, at minus 8 hours.
    return addingDays(*start, 1).timeIntervalSince(*end);
}

std::string NotificationContentPresenter::hourBeforeWindowSubtitle(Date startDate,
                                                                   Date endDate) const {
    // No 7-day limit is needed here as it is for real windows, because a fast between two times of
    // day spans about a day at most.
    const std::optional<double> fast = manualControlFastLength(startDate, endDate);
    if (!fast) return hourBeforeWindowSubtitle();
    return hoursText(*fast, kHourBeforeWindowHoursKey, kHourBeforeWindowComment);
}

std::string NotificationContentPresenter::hourBeforeFastingSubtitle(Date startDate,
                                                                    Date endDate) const {
    // Uses the same length as the text before the window: in a daily schedule the fast before a
    // window and the one after it are equally long.
    const std::optional<double> fast = manualControlFastLength(startDate, endDate);
    if (!fast) return hourBeforeFastingSubtitle();
    return hoursText(*fast, kHourBeforeFastingHoursKey, kHourBeforeFastingComment);
}

// The opening text names the time when the window will end, so it takes the end date.
std::string NotificationContentPresenter::windowOpenManualControlBody(Date endDate) const {
    return LocalizedString("window.open.manual.control.body", timeText(endDate), "");
}

// The closing text names the start time, when the daily window opens again, and not the end that
// has just been reached.
std::string NotificationContentPresenter::windowCloseManualControlBody(Date startDate) const {
    return LocalizedString("window.close.manual.control.body", timeText(startDate), "");
}

}  // namespace ostrel
