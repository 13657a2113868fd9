/*
 * Sums up a range of days for the history: total, average, shortest and longest. The range becomes
 * one date per day, windowsForDates picks the window of each such day, and every window found is
 * measured either by its own length or by the fast after it, as the display mode says. Nothing is
 * cached, so each call reads the windows and the clock again.
 */
#include "OstrelKit/manager/WindowManagerStatistics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

// Whole calendar days from one date to the other, as a positive count.
int dayCount(Date from, Date to) {
    // Unfinished days are not counted: Monday 18:00 to Wednesday 09:00 is 1. For the last day to
    // be included, the later date must not be earlier in its day than the first.
    const auto days = platform::Calendar(platform::Calendar::Identifier::gregorian)
                          .dateComponents({platform::Calendar::Component::day}, from, to)
                          .day;
    return std::abs(days.value_or(0));
}

}  // namespace

// Gives at most one window per date, in the order of the dates. Days without a window leave no
// gap, so the result can be shorter than the input.
std::vector<std::shared_ptr<Window>> WindowManager::windowsForDates(
    const std::vector<Date>& dates) const {
    const auto all = allWindows();
    std::vector<std::shared_ptr<Window>> windows;
    for (const Date date : dates)
        if (auto window = windowWithSameDateAs(date, all)) windows.push_back(std::move(window));
    return windows;
}

WindowManager::Statistics WindowManager::statisticsForDatesFrom(
    Date from, Date to, std::optional<WindowHistoryDisplayMode> type) const {
    const int n = dayCount(from, to);
    std::vector<Date> dates;
    dates.reserve(static_cast<std::size_t>(n) + 1);
    // Both ends are included: a count of 3 gives 4 dates.
    for (int day = 0; day <= n; ++day) dates.push_back(addingDays(from, day));
    const WindowHistoryDisplayMode mode = type.value_or(Setting::windowHistoryMode().value());

    // The fast after a window is measured in this manager, whichever one is shared.
    const Date reference = now();
    auto relevantDuration = [&](const Window& window) {
        const auto duration = mode == WindowHistoryDisplayMode::windowDuration
                                  ? window.realDuration()
                                  : fastDuration(window, reference);
        // A window with no measurable duration adds 0 to the total and, being 0, is kept out of
        // the shortest and longest.
        return duration.value_or(0);
    };

    Statistics statistics;
    statistics.windows = windowsForDates(dates);
    std::vector<std::pair<double, std::shared_ptr<Window>>> candidates;
    for (const auto& window : statistics.windows) {
        const double duration = relevantDuration(*window);
        statistics.total += duration;
        if (duration != 0) candidates.emplace_back(duration, window);
    }
    // The order among equals stays that of the dates, so a tie for shortest goes to the first date
    // and a tie for longest to the last. A single candidate is both.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    if (!candidates.empty()) {
        statistics.min = candidates.front().second;
        statistics.max = candidates.back().second;
    }
    // Window length is averaged over all days, fasts only over the windows found. Five windows of
    // 8 hours in 7 days average about 5.7 hours, while five fasts of 16 hours average 16.
    const std::size_t divisor =
        mode == WindowHistoryDisplayMode::windowDuration ? dates.size() : statistics.windows.size();
    // No windows to average over is an average of 0, not NaN.
    if (divisor != 0) statistics.average = statistics.total / static_cast<double>(divisor);
    return statistics;
}

}  // namespace ostrel
