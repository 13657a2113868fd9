#pragma once

#include <memory>
#include <string>
#include <utility>

#include "OstrelKit/schedules/Window.h"
#include "platform/core/Date.h"

namespace ostrel {

// The title and body of every planned notification, looked up anew in the current language,
// locale and calendar on each read. Times of day are the locale's short time in lower case
// with no-break spaces. Any thread.
struct NotificationContentPresenter {
    using Texts = std::pair<std::string, std::string>;  // title, body

    std::string hourBeforeWindowTitle() const;
    std::string hourBeforeWindowSubtitle() const;
    std::string windowOpenTitle() const;
    // A format with one text argument: the number of the window.
    std::string recommendationSubtitle() const;
    std::string genericWindowOpenSubtitle() const;
    std::string halfOfFastingTitle() const;
    std::string halfOfFastingSubtitle() const;
    std::string windowClosedTitle() const;
    std::string windowClosedTimeToFastSubtitle() const;
    std::string hourBeforeFastingTitle() const;
    std::string hourBeforeFastingSubtitle() const;
    std::string flexibleWindowReminderTitle() const;
    std::string flexibleWindowFiveHourReminderSubtitle() const;
    std::string flexibleWindowTenHourReminderSubtitle() const;
    std::string flexibleWindowTwentyHourSubtitle() const;
    std::string windowOpenManualControlTitle() const;
    std::string windowClosedManualControlTitle() const;

    Texts singleChallengeLocalsTexts() const;
    Texts multChallengeFinishLocalsTexts() const;
    Texts multChallengeRemindLocalsTexts() const;
    Texts weightRemindLocalsTexts() const;
    // One of eleven water texts, drawn afresh from the random source on every read; title and
    // body always share their number.
    Texts waterTrackerLocalsTexts() const;

    // The flexible text for an open window, else the text with the window's end time.
    std::string windowOpenSubtitle(const Window& window) const;
    // When the next window starts: at a time on the same calendar day as the window's end,
    // tomorrow on the next day, else on a weekday. "Time to fast!" for an open window or
    // without a next window.
    std::string windowClosedSubtitle(const Window& window,
                                     const std::shared_ptr<const Window>& nextWindow) const;
    // The length of the fast that ends when the window opens, measured from the end of the
    // window before it (NotificationWindowSource::windowBefore); the plain text when that is
    // unknown, not after the end, or longer than 7 days. The next window is not used: the fast
    // after the window is not the one the text speaks of.
    std::string hourBeforeWindowSubtitle(const Window& window,
                                         const std::shared_ptr<const Window>& nextWindow) const;
    // The length of the fast after the window, up to the next window; the plain text without
    // a next window after the end or from 7 days on.
    std::string hourBeforeFastingSubtitle(const Window& window,
                                          const std::shared_ptr<const Window>& nextWindow) const;
    // The fast between the times of day of a daily window from startDate to endDate. A window
    // across midnight (the end's time before the start's) ends and starts on the same day.
    std::string hourBeforeWindowSubtitle(platform::Date startDate, platform::Date endDate) const;
    std::string hourBeforeFastingSubtitle(platform::Date startDate, platform::Date endDate) const;
    std::string windowOpenManualControlBody(platform::Date endDate) const;
    std::string windowCloseManualControlBody(platform::Date startDate) const;

    // The length of the fast between the times of day of a daily window from start to end,
    // placed on today; none when the calendar cannot place them.
    static std::optional<double> manualControlFastLength(platform::Date startDate,
                                                         platform::Date endDate);
};

}  // namespace ostrel
