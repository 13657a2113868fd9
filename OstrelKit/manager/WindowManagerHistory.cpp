// The history: the import test, adding, deleting, reopening and editing windows.

#include <algorithm>
#include <string>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel {

namespace {

bool equalWindows(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    return lhs && rhs && lhs->isEqual(*rhs);
}

}  // namespace

std::string WindowManager::ImportResult::description() const {
    if (kind_ == Kind::success) return "success";
    return "failure(dueToConflictWith: " + (conflict_ ? conflict_->description() : "nil") + ")";
}

WindowManager::ImportResult WindowManager::canImportWindow(
    const std::shared_ptr<Window>& window, const std::shared_ptr<Window>& replacedWindow) const {
    std::vector<std::shared_ptr<Window>> candidates;
    if (replacedWindow) {
        for (const auto& candidate : allWindows())
            if (!equalWindows(candidate, replacedWindow)) candidates.push_back(candidate);
    } else {
        candidates = previousWindows_;
    }

    const Date start = window->startDate();
    if (auto sameDay = windowWithSameDateAs(start, candidates))
        return ImportResult::failure(std::move(sameDay));

    // The previous day's window may run past midnight into this one.
    if (auto dayBefore = windowWithSameDateAs(addingDays(start, -1), candidates)) {
        const auto end = dayBefore->endDate();
        if (end && start < *end) return ImportResult::failure(std::move(dayBefore));
    }

    // And this one may run into the next day's.
    if (const auto end = window->endDate()) {
        if (auto endDay = windowWithSameDateAs(*end, candidates)) {
            if (isOnSameDayAs(endDay->startDate(), start)) return ImportResult::success();
            if (endDay->startDate() < *end) return ImportResult::failure(std::move(endDay));
        }
    }
    return ImportResult::success();
}

WindowManager::ImportResult WindowManager::addWindow(const std::shared_ptr<Window>& window,
                                                     bool partOfBatchUpdate, Date referenceDate) {
    ImportResult result = canImportWindow(window, nullptr);
    if (!result.isSuccess()) return result;
    log(kAddedHistoricalWindowMessage + window->description());

    auto windows = previousWindows_;
    windows.push_back(window);
    setPreviousWindows(windows);
    std::stable_sort(windows.begin(), windows.end(),
                     [](const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
                         return lhs->startDate() < rhs->startDate();
                     });
    setPreviousWindows(std::move(windows));

    if (!partOfBatchUpdate) {
        report(Domain::historicalData(window->startDate()), now());
        if (equalWindows(previousWindows_.back(), window)) {
            if (schedule_) schedule_->updatePreviousEatingWindow(window);
            recalculateUpcomingWindow(referenceDate);
        }
    }
    return result;
}

void WindowManager::deleteWindow(const std::shared_ptr<Window>& window, bool partOfBatchUpdate,
                                 Date referenceDate) {
    if (!window) return;
    const auto found = std::find_if(
        previousWindows_.begin(), previousWindows_.end(),
        [&](const std::shared_ptr<Window>& candidate) { return equalWindows(candidate, window); });
    if (found == previousWindows_.end()) return;

    auto windows = previousWindows_;
    windows.erase(windows.begin() + (found - previousWindows_.begin()));
    setPreviousWindows(std::move(windows));
    if (auto delegate = notesDelegate()) delegate->windowDeleted(window);
    log(kDeletedHistoricalWindowMessage + window->description());
    if (partOfBatchUpdate) return;

    report(Domain::historicalData(window->startDate()), referenceDate);
    tellSchedulePreviousWindow();
}

void WindowManager::reopenWindow(const std::shared_ptr<Window>& window, Date referenceDate) {
    const Date limit = window->latestPossibleEndDate();
    if (!(referenceDate < limit)) return;

    if (auto sameDay = windowWithSameDateAs(window->startDate(), previousWindows_))
        deleteWindow(sameDay, true, now());
    tellSchedulePreviousWindow();
    updateCurrentEatingWindow(window, std::min(window->startDate(), referenceDate), true);
}

void WindowManager::eatingWindowUpdated(const std::shared_ptr<Window>& window, Date referenceDate) {
    report(Domain::historicalData(window->startDate()), referenceDate);
    if (auto planner = this->planner()) planner->scheduleNotifications(*window);
    if (!previousWindows_.empty() && equalWindows(previousWindows_.back(), window)) {
        if (schedule_) schedule_->updatePreviousEatingWindow(window);
        recalculateUpcomingWindow(referenceDate);
    }
}

void WindowManager::tellSchedulePreviousWindow() {
    if (schedule_)
        schedule_->updatePreviousEatingWindow(previousWindows_.empty() ? nullptr
                                                                       : previousWindows_.back());
}

}  // namespace ostrel
