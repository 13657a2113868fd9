// The history: the import test, adding, deleting, reopening and editing windows.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"

namespace ostrel {

namespace {

bool equalWindows(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    return lhs && rhs && lhs->isEqual(*rhs);
}

bool startsEarlier(const std::shared_ptr<Window>& lhs, const std::shared_ptr<Window>& rhs) {
    return lhs->startDate() < rhs->startDate();
}

// The import test, with `windowOnDayOf` answering as windowWithSameDateAs over the
// windows that count.
template <class Lookup>
WindowManager::ImportResult importTest(const Window& window, Lookup windowOnDayOf) {
    using ImportResult = WindowManager::ImportResult;
    const Date start = window.startDate();
    if (auto sameDay = windowOnDayOf(start)) return ImportResult::failure(std::move(sameDay));

    // The previous day's window may run past midnight into this one.
    if (auto dayBefore = windowOnDayOf(addingDays(start, -1))) {
        const auto end = dayBefore->endDate();
        if (end && start < *end) return ImportResult::failure(std::move(dayBefore));
    }

    // And this one may run into the next day's.
    if (const auto end = window.endDate()) {
        if (auto endDay = windowOnDayOf(*end)) {
            if (isOnSameDayAs(endDay->startDate(), start)) return ImportResult::success();
            if (endDay->startDate() < *end) return ImportResult::failure(std::move(endDay));
        }
    }
    return ImportResult::success();
}

// The history by start, for many import tests in a row: windowWithSameDateAs asks the
// calendar only about windows less than three days away, and these are found by their
// start instead of by a scan. Windows of equal start keep their order, a new one after
// them, as the history keeps them.
class HistoryByStart {
  public:
    // `listOrder`: the history is not sorted, so the first window of a day in the list
    // need not be its earliest.
    HistoryByStart(const std::vector<std::shared_ptr<Window>>& history, bool listOrder)
        : listOrder_(listOrder) {
        for (std::size_t i = 0; i < history.size(); ++i)
            byStart_.emplace(history[i]->startDate().timeIntervalSinceReferenceDate(),
                             Entry{i, history[i]});
    }

    std::shared_ptr<Window> windowWithSameDateAs(Date date) const {
        // Wider than the three days, so that the distance is measured exactly as the scan
        // measures it.
        constexpr double kReach = 4 * 86400.0;
        const double at = date.timeIntervalSinceReferenceDate();
        const Entry* found = nullptr;
        for (auto it = byStart_.lower_bound(at - kReach);
             it != byStart_.end() && it->first < at + kReach; ++it) {
            const Entry& entry = it->second;
            if (found && (!listOrder_ || found->position < entry.position)) continue;
            if (!WindowManager::isOnSameDay(entry.window->startDate(), date)) continue;
            found = &entry;
            if (!listOrder_) break;
        }
        return found ? found->window : nullptr;
    }

    void insert(const std::shared_ptr<Window>& window) {
        byStart_.emplace(window->startDate().timeIntervalSinceReferenceDate(),
                         Entry{byStart_.size(), window});
    }

    std::vector<std::shared_ptr<Window>> windows() const {
        std::vector<std::shared_ptr<Window>> list;
        list.reserve(byStart_.size());
        for (const auto& [start, entry] : byStart_) list.push_back(entry.window);
        return list;
    }

  private:
    struct Entry {
        std::size_t position;  // in the list, while it is not sorted
        std::shared_ptr<Window> window;
    };
    bool listOrder_;
    std::multimap<double, Entry> byStart_;
};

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
    return importTest(*window, [&](Date date) { return windowWithSameDateAs(date, candidates); });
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
                referenceDate,
                std::max(referenceDate, startOfCalendarDay(sameDayCurrent->startDate(), 1)));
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

std::vector<std::shared_ptr<Window>> WindowManager::importWindows(
    const std::vector<std::shared_ptr<Window>>& windows) {
    std::vector<std::shared_ptr<Window>> added;
    const bool ordered =
        std::all_of(previousWindows_.begin(), previousWindows_.end(), [](const auto& window) {
            return std::isfinite(window->startDate().timeIntervalSinceReferenceDate());
        });
    if (!ordered) {
        // Starts that are no numbers have no order to search by: the tests scan.
        for (const auto& window : windows)
            if (addWindow(window, true, now()).isSuccess()) added.push_back(window);
    } else {
        bool sorted =
            std::is_sorted(previousWindows_.begin(), previousWindows_.end(), startsEarlier);
        HistoryByStart history(previousWindows_, !sorted);
        for (const auto& window : windows) {
            const ImportResult result =
                importTest(*window, [&](Date date) { return history.windowWithSameDateAs(date); });
            if (!result.isSuccess()) continue;
            log(kAddedHistoricalWindowMessage + window->description());
            added.push_back(window);
            if (sorted) {
                history.insert(window);
                continue;
            }
            // As addWindow does: the first addition sorts the list, which changes which
            // window of a day comes first.
            previousWindows_.push_back(window);
            std::stable_sort(previousWindows_.begin(), previousWindows_.end(), startsEarlier);
            sorted = true;
            history = HistoryByStart(previousWindows_, false);
        }
        if (!added.empty()) previousWindows_ = history.windows();
    }
    if (added.empty() || !updateHandler) return added;

    const auto latest = std::max_element(added.begin(), added.end(), startsEarlier);
    report(Domain::historicalData((*latest)->startDate()), now());
    return added;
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
