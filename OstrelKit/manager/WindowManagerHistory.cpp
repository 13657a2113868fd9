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
    // Without a replaced window the history itself is searched: no copy of a long list.
    std::vector<std::shared_ptr<Window>> others;
    if (replacedWindow) {
        for (const auto& candidate : allWindows())
            if (!equalWindows(candidate, replacedWindow)) others.push_back(candidate);
    }
    const auto& candidates = replacedWindow ? others : previousWindows_;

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
    // The current window holds its day too: one that has begun keeps it, an upcoming one
    // gives it up to the added window. (Archiving the current window adds that window itself.)
    const std::shared_ptr<Window> sameDayCurrent =
        currentWindow_ && currentWindow_ != window &&
                isOnSameDay(currentWindow_->startDate(), window->startDate())
            ? currentWindow_
            : nullptr;
    if (sameDayCurrent && !(referenceDate < sameDayCurrent->startDate()))
        return ImportResult::failure(sameDayCurrent);
    log(kAddedHistoricalWindowMessage + window->description());

    // Growing the history never logs the call stack, so the list is changed in place: on a
    // sorted history, inserting after every window that starts no later is what appending
    // and a stable sort give.
    const auto byStart = [](const std::shared_ptr<Window>& lhs,
                            const std::shared_ptr<Window>& rhs) {
        return lhs->startDate() < rhs->startDate();
    };
    if (std::is_sorted(previousWindows_.begin(), previousWindows_.end(), byStart)) {
        insertIntoHistory(window);
    } else {
        previousWindows_.push_back(window);
        std::stable_sort(previousWindows_.begin(), previousWindows_.end(), byStart);
    }

    if (sameDayCurrent) {
        // As the current window's observer does for a window on a day with history.
        setCurrentWindow(nullptr);
        if (schedule_) {
            clearOverrideOnDayOf(sameDayCurrent->startDate());
            installNextConflictFreeWindow(
                referenceDate, std::max(referenceDate, normalizedAtFollowingMidnight(
                                                           sameDayCurrent->startDate())));
        } else {
            report(Domain::eatingWindowSchedule(), referenceDate);
        }
    }
    if (!partOfBatchUpdate) {
        report(Domain::historicalData(window->startDate()), now());
        if (equalWindows(previousWindows_.back(), window)) {
            if (schedule_) schedule_->updatePreviousEatingWindow(window);
            recalculateUpcomingWindow(referenceDate);
        }
    }
    return result;
}

void WindowManager::deleteWindow(const std::shared_ptr<Window>& argument, bool partOfBatchUpdate,
                                 Date referenceDate) {
    // Held apart: the argument may be a reference into the history it leaves.
    const std::shared_ptr<Window> window = argument;
    if (!window) return;
    const auto found = std::find_if(
        previousWindows_.begin(), previousWindows_.end(),
        [&](const std::shared_ptr<Window>& candidate) { return equalWindows(candidate, window); });
    if (found == previousWindows_.end()) return;

    // One window less never logs the call stack either.
    previousWindows_.erase(found);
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
