#include "OstrelKit/weight/WindowHistorySnapshot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/weight/DayCalendar.h"

namespace ostrel {

namespace {

using platform::Date;

// As the manager: windows further apart than this never share a date.
constexpr double kSameDayCandidateDistance = 3 * 86400.0;
// Days searched before the date's own day.
constexpr int kDaysSearched = 10;

std::shared_ptr<Window> detached(const std::shared_ptr<Window>& window) {
    if (!window) return nullptr;
    auto copy = std::make_shared<Window>(window->startDate(), window->endDate());
    copy->addMetadata(*window);
    return copy;
}

bool startsBefore(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    return lhs->startDate() < rhs->startDate();
}

}  // namespace

std::shared_ptr<const WindowHistorySnapshot> WindowHistorySnapshot::of(
    const WindowManager& manager) {
    std::vector<std::shared_ptr<Window>> history;
    history.reserve(manager.previousWindows().size());
    for (const auto& window : manager.previousWindows()) history.push_back(detached(window));
    return std::make_shared<const WindowHistorySnapshot>(std::move(history),
                                                         detached(manager.currentWindow()));
}

WindowHistorySnapshot::WindowHistorySnapshot(std::vector<std::shared_ptr<Window>> previousWindows,
                                             std::shared_ptr<Window> currentWindow)
    : previousWindows_(std::move(previousWindows)), currentWindow_(std::move(currentWindow)) {
    // The searches below are binary; the manager keeps this order, so normally nothing moves.
    if (!std::is_sorted(previousWindows_.begin(), previousWindows_.end(), startsBefore))
        std::stable_sort(previousWindows_.begin(), previousWindows_.end(), startsBefore);
}

const Window* WindowHistorySnapshot::at(std::size_t index) const {
    if (index < previousWindows_.size()) return previousWindows_[index].get();
    if (index == previousWindows_.size()) return currentWindow_.get();
    return nullptr;
}

// The history is ascending, so the candidates near the date are one run of it, and the
// first of them on the date's day is the manager's first in list order.
std::shared_ptr<Window> WindowHistorySnapshot::firstOnDay(Date date,
                                                          const DayCalendar& calendar) const {
    auto it = std::partition_point(
        previousWindows_.begin(), previousWindows_.end(), [&](const std::shared_ptr<Window>& w) {
            return w->startDate().timeIntervalSince(date) <= -kSameDayCandidateDistance;
        });
    for (; it != previousWindows_.end() &&
           (*it)->startDate().timeIntervalSince(date) < kSameDayCandidateDistance;
         ++it) {
        if (calendar.isSameDay((*it)->startDate(), date)) return *it;
    }
    if (currentWindow_ &&
        std::abs(currentWindow_->startDate().timeIntervalSince(date)) < kSameDayCandidateDistance &&
        calendar.isSameDay(currentWindow_->startDate(), date))
        return currentWindow_;
    return nullptr;
}

std::shared_ptr<Window> WindowHistorySnapshot::windowOnOrBeforeDate(
    Date date, const DayCalendar& calendar) const {
    for (int k = 0; k <= kDaysSearched; ++k) {
        const Date probe = k == 0 ? date : calendar.addingDays(date, -k);
        if (auto window = firstOnDay(probe, calendar)) return window;
    }
    return nullptr;
}

std::optional<double> WindowHistorySnapshot::fastDuration(const Window& window, Date referenceDate,
                                                          const DayCalendar& calendar) const {
    if (!window.endDate()) return std::nullopt;
    // The first equal window in list order; equal windows share their start.
    std::size_t index = previousWindows_.size() + 1;
    auto it = std::partition_point(
        previousWindows_.begin(), previousWindows_.end(),
        [&](const std::shared_ptr<Window>& w) { return w->startDate() < window.startDate(); });
    for (; it != previousWindows_.end() && (*it)->startDate() == window.startDate(); ++it) {
        if ((*it)->isEqual(window)) {
            index = static_cast<std::size_t>(it - previousWindows_.begin());
            break;
        }
    }
    if (index > previousWindows_.size() && currentWindow_ && currentWindow_->isEqual(window))
        index = previousWindows_.size();
    // The next window of another day; an equal window met on the way ends the walk.
    const Window* next = nullptr;
    if (index <= previousWindows_.size()) {
        const Window* reached = &window;
        while (const Window* candidate = at(++index)) {
            if (candidate->isEqual(*reached)) break;
            if (!calendar.isSameDay(candidate->startDate(), reached->startDate())) {
                next = candidate;
                break;
            }
            reached = candidate;
        }
    }
    const Date until = next ? next->startDate() : referenceDate;
    const double gap = std::abs(window.endDate()->timeIntervalSince(until));
    if (gap < Window::kMaximumFastGap) return gap;
    return std::nullopt;
}

}  // namespace ostrel
