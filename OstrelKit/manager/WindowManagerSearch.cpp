// Read-only searches over the windows, and the builders of new windows.

#include <algorithm>
#include <cmath>

#include "OstrelKit/foundation/ApplicationExtension.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

using platform::Calendar;

// Probes of the day-by-day search besides the date's own day.
constexpr int kDaysSearched = 10;
constexpr const char* kNoTimeOfDayMessage = "Could not set the time of day of ";

// A time that a clock change skips moves to the next hour with its minutes kept, so 02:30 becomes
// 03:30 where that hour is missing; of a repeated time the first is taken. A calendar that finds
// no date at all ends the program, so callers need no empty case.
Date settingTimeOfDay(const Calendar& calendar, int hour, int minute, int second, Date on) {
    if (auto date = calendar.dateBySettingHour(
            hour, minute, second, on, Calendar::MatchingPolicy::nextTimePreservingSmallerComponents,
            Calendar::RepeatedTimePolicy::first, Calendar::SearchDirection::forward))
        return *date;
    platform::fatalError(kNoTimeOfDayMessage + on.description());
}

}  // namespace

// Calendar days, not 86,400-second steps: those skip the day after a 23-hour day.
std::shared_ptr<Window> WindowManager::windowOnDayNear(Date date, int firstOffset, int step) const {
    const auto windows = allWindows();
    // The upper bound is inclusive: starting from offset 0 probes 11 days, from offset 1 it probes
    // 10. A window further away than that is not found.
    for (int k = firstOffset; k <= kDaysSearched; ++k) {
        const Date probe = k == 0 ? date : addingDays(date, k * step);
        if (auto window = windowWithSameDateAs(probe, windows)) return window;
    }
    return nullptr;
}

// The date's own day is probed first and matched by day alone, so the result may start later that
// day than the date.
std::shared_ptr<Window> WindowManager::windowOnOrBeforeDate(Date date) const {
    return windowOnDayNear(date, 0, -1);
}

std::shared_ptr<Window> WindowManager::windowOnOrAfterDate(Date date) const {
    return windowOnDayNear(date, 0, 1);
}

// Starts at the previous day, so a window earlier on the date's own day is not returned.
std::shared_ptr<Window> WindowManager::windowBeforeDate(Date date) const {
    return windowOnDayNear(date, 1, -1);
}

std::shared_ptr<Window> WindowManager::windowAfterDate(Date date) const {
    return windowOnDayNear(date, 1, 1);
}

// Walks on from the index reached rather than finding each window again by equality, so
// two equal windows of one day can't send it round in a circle.
std::shared_ptr<Window> WindowManager::neighbour(const Window* following, int step) const {
    if (!following) return nullptr;
    const auto windows = allWindows();
    // Matched by isEqual, so the caller may pass a copy. A window that is not among this manager's
    // windows has no neighbour.
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const auto& window) {
        return window->isEqual(*following);
    });
    if (found == windows.end()) return nullptr;
    auto index = static_cast<std::ptrdiff_t>(found - windows.begin());
    const Window* reached = following;
    while (true) {
        index += step;
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(windows.size())) return nullptr;
        const auto& candidate = windows[static_cast<std::size_t>(index)];
        if (candidate->isEqual(*reached)) return nullptr;
        // Windows sharing the day of the last one reached are passed over. With starts on Monday,
        // Tuesday, Tuesday and Wednesday, a step of 1 from the first Tuesday returns Wednesday,
        // provided the two Tuesday windows are not equal; equal ones end the walk above with null.
        if (!isOnSameDayAs(candidate->startDate(), reached->startDate())) return candidate;
        reached = candidate.get();
    }
}

std::shared_ptr<Window> WindowManager::nextWindow(const std::shared_ptr<Window>& following) const {
    return neighbour(following.get(), 1);
}

std::shared_ptr<Window> WindowManager::prevWindow(const std::shared_ptr<Window>& following) const {
    return neighbour(following.get(), -1);
}

// Returns the first hit, which is the nearest later start only while allWindows() runs from oldest
// to newest. A window starting exactly at closingDate does not count.
std::shared_ptr<Window> WindowManager::nextWindow(Date closingDate) const {
    for (const auto& window : allWindows()) {
        if (window->startDate() > closingDate) return window;
    }
    return nullptr;
}

// The same search from the back, again leaving out a start equal to closingDate.
std::shared_ptr<Window> WindowManager::prevWindow(Date closingDate) const {
    const auto windows = allWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->startDate() < closingDate) return *it;
    }
    return nullptr;
}

// The fast runs from this window's end to the start of the next window on another day, or to
// referenceDate if there is none: an end at 20:00 and a next start at 12:00 the day after give
// 57,600 seconds. A window without an end has no fast, nor does a gap that reaches
// kMaximumFastGap.
std::optional<double> WindowManager::fastDuration(const Window& window, Date referenceDate) const {
    if (!window.endDate()) return std::nullopt;
    const auto next = neighbour(&window, 1);
    const Date until = next ? next->startDate() : referenceDate;
    const double gap = std::abs(window.endDate()->timeIntervalSince(until));
    if (gap < Window::kMaximumFastGap) return gap;
    return std::nullopt;
}

// The fast must last at least until the day of the last archived window is over. An end at 20:00
// on that day leaves 4 hours, or 14,400 seconds; an end past midnight gives a negative difference,
// and kMinimumFastDuration applies. A window without an end is taken to run its maximum duration.
double WindowManager::minimumAllowedFastDuration() const {
    if (previousWindows_.empty()) return kMinimumFastDuration;
    const Window& last = *previousWindows_.back();
    const Date dayEnd = startOfCalendarDay(last.startDate(), 1);
    const Date end =
        last.endDate().value_or(last.startDate().addingTimeInterval(Window::kMaximumDuration));
    return std::max(dayEnd.timeIntervalSince(end), kMinimumFastDuration);
}

// Moves by calendar days, which keeps the time of day, until the day holds no archived window and
// the candidate is not before the earliest date. The current window is not looked at, so callers
// that care about it must raise atTheEarliest.
Date WindowManager::firstFreeDay(Date candidate, Date atTheEarliest) const {
    while (windowWithSameDateAs(candidate, previousWindows_) || candidate < atTheEarliest)
        candidate = addingDays(candidate, 1);
    return candidate;
}

std::shared_ptr<Window> WindowManager::buildUpcomingWindowOnOrAfter(
    Date with, const WindowType& type, Date atTheEarliest, bool includeSecondsComponent) const {
    const Calendar calendar = Calendar::current();
    const int hour = calendar.component(Calendar::Component::hour, with);
    const int minute = calendar.component(Calendar::Component::minute, with);
    const int second =
        includeSecondsComponent ? calendar.component(Calendar::Component::second, with) : 0;
    // Only the time of day comes from the template; the day is that of atTheEarliest. A template
    // of 12:00 with an earliest date of Tuesday 15:00 first gives Tuesday 12:00, which is too
    // early, so firstFreeDay goes on to Wednesday 12:00 if that day is free.
    const Date candidate = settingTimeOfDay(calendar, hour, minute, second, atTheEarliest);
    return std::make_shared<Window>(firstFreeDay(candidate, atTheEarliest), type);
}

std::shared_ptr<Window> WindowManager::buildUpcomingWindowOnOrAfterSameDayAsCurrentWindow(
    Date with, const WindowType& type, Date atTheEarliest, bool includeSecondsComponent) const {
    Date earliest = atTheEarliest;
    // Midnight rather than the start itself, so a time earlier than the current window's start can
    // still fall on its day.
    if (currentWindow_)
        earliest = std::max(earliest, normalizedAtMidnight(currentWindow_->startDate()));
    return buildUpcomingWindowOnOrAfter(with, type, earliest, includeSecondsComponent);
}

// Takes today at the template's hour and minute. Neither history nor the present time is checked,
// so the start may already have passed.
std::shared_ptr<Window> WindowManager::buildOverlapWindow(Date startTimeTemplate,
                                                          const WindowType& type) const {
    const Calendar calendar = Calendar::current();
    const Date start = settingTimeOfDay(
        calendar, calendar.component(Calendar::Component::hour, startTimeTemplate),
        calendar.component(Calendar::Component::minute, startTimeTemplate), 0, now());
    return std::make_shared<Window>(start, type);
}

std::shared_ptr<Window> WindowManager::buildUpcomingWindow(Date eatingStart, double eatingLenH,
                                                           DayOfWeek weekday,
                                                           Date atTheEarliest) const {
    const Calendar calendar = Calendar::current();
    const Date candidate =
        settingTimeOfDay(calendar, calendar.component(Calendar::Component::hour, eatingStart),
                         calendar.component(Calendar::Component::minute, eatingStart), 0,
                         calendar.startOfDay(atTheEarliest));
    const int candidateWeekday = calendar.component(Calendar::Component::weekday, candidate);
    // Adding 7 before the remainder keeps the result from going negative: a wanted weekday of 2
    // and a candidate of 6 give 3 days. Both numbers must count weekdays from the same day.
    int days = (weekday.rawValue() - candidateWeekday + 7) % 7;
    // The right weekday with its time already gone by means the same weekday a week later.
    if (days == 0 && ol(candidate).timeIsEarlerThanTimeFrom(atTheEarliest)) days = 7;
    const Date start = firstFreeDay(addingDays(candidate, days), atTheEarliest);
    // The length is in hours, so 8.5 becomes 30,600 seconds of elapsed time.
    return std::make_shared<Window>(start, start.addingTimeInterval(eatingLenH * 3600));
}

}  // namespace ostrel
