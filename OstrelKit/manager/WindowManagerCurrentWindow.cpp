// Opening, replacing, closing and discarding the current window.

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"

namespace ostrel {

namespace {

struct PlannerHolder {
    std::mutex mutex;
    std::shared_ptr<WindowManager::NotificationPlanner> planner;
};

// Never destroyed: work on queues may still plan while the process exits.
PlannerHolder& plannerHolder() {
    static auto& holder = *new PlannerHolder;
    return holder;
}

// Sets a slot for a scope and puts the old value back after it, also when operations nest.
template <typename T>
class ScopedAssignment {
  public:
    ScopedAssignment(T& slot, T value)
        : slot_(slot), saved_(std::exchange(slot, std::move(value))) {}
    ~ScopedAssignment() { slot_ = std::move(saved_); }
    ScopedAssignment(const ScopedAssignment&) = delete;
    ScopedAssignment& operator=(const ScopedAssignment&) = delete;

  private:
    T& slot_;
    T saved_;
};

}  // namespace

void WindowManager::setNotificationPlanner(std::shared_ptr<NotificationPlanner> planner) {
    auto& holder = plannerHolder();
    std::lock_guard lock(holder.mutex);
    holder.planner = std::move(planner);
}

std::shared_ptr<WindowManager::NotificationPlanner> WindowManager::notificationPlanner() {
    auto& holder = plannerHolder();
    std::lock_guard lock(holder.mutex);
    return holder.planner;
}

std::optional<WindowManager::ImportResult> WindowManager::updateCurrentEatingWindow(
    const std::shared_ptr<Window>& to, Date referenceDate, bool includeSecondsComponent) {
    // Replacing an ended window that revalidation never archived would lose it.
    std::optional<ImportResult> archived;
    if (currentWindow_) {
        const auto end = currentWindow_->endDate();
        if (end && !(referenceDate < *end)) archived = archiveEndedWindow(currentWindow_, *end);
    }

    const Date midnight = normalizedAtMidnight(referenceDate);
    auto next = buildUpcomingWindowOnOrAfter(to->startDate(), to->type(), midnight,
                                             includeSecondsComponent);
    // Before any handler sees the new window, so that whatever it stores has the notes.
    next->addMetadata(*to);
    {
        ScopedAssignment<std::shared_ptr<const Window>> carried(carriedNotes_, to);
        if (schedule_) {
            updateUpcomingWindow(next, midnight);
        } else {
            setCurrentWindow(next);
            if (referenceDate < next->startDate()) {
                setWindowSchedule(std::make_shared<SingleWindowSchedule>(next), referenceDate,
                                  true);
            } else {
                if (auto planner = this->planner()) {
                    planner->cancelAllNotifications();
                    planner->scheduleNotifications(*next);
                }
                report(Domain::eatingWindowSchedule(), referenceDate);
            }
        }
    }
    if (currentWindow_) currentWindow_->addMetadata(*to);
    return archived;
}

void WindowManager::updateUpcomingWindow(const std::shared_ptr<Window>& to, Date referenceDate) {
    auto upcoming = to->copy();
    log(kUpcomingWindowUpdatedMessage + upcoming->description() + ".");
    if (schedule_) {
        const auto schedule = schedule_;
        schedule->updateUpcomingEatingWindow(upcoming);
        setWindowSchedule(schedule, upcoming->startDate(), false);
    } else {
        setWindowSchedule(std::make_shared<SingleWindowSchedule>(upcoming), referenceDate, true);
    }
    revalidateEatingWindowSchedule(referenceDate);
}

void WindowManager::openIndividualEatingWindow(Date startDate, const WindowType& type,
                                               std::optional<std::string> noteId) {
    log(kIndividualWindowOpenedMessage);
    auto window = std::make_shared<Window>(startDate, type);
    window->setNoteId(std::move(noteId));
    updateCurrentEatingWindow(window, startDate, true);
}

void WindowManager::openUpcomingEatingWindowNow(Date referenceDate) {
    const auto upcoming = currentWindow_;
    if (!upcoming || !(referenceDate < upcoming->startDate()) || !schedule_) return;
    log(kUpcomingWindowOpenedMessage + upcoming->description() + kOpenedNowSuffix);
    auto opened = std::make_shared<Window>(referenceDate, upcoming->type());
    opened->addMetadata(*upcoming);
    setCurrentWindow(opened);
    if (schedule_) schedule_->updateUpcomingEatingWindow(opened);
    report(Domain::eatingWindowSchedule(), referenceDate);
}

void WindowManager::forceUpdateCurrentEatingWindow(const std::shared_ptr<Window>& to) {
    {
        ScopedAssignment<std::shared_ptr<const Window>> carried(carriedNotes_, to);
        setCurrentWindow(to);
    }
    if (auto repeating = std::dynamic_pointer_cast<RepeatingWindowSchedule>(schedule_)) {
        if (repeating->type().kind() != ScheduleType::Kind::weekly)
            repeating->setExplicitOverride(nullptr);
    }
    report(Domain::forceCurrentWindowUpdate(), now());
    if (currentWindow_) currentWindow_->addMetadata(*to);
}

std::optional<WindowManager::ImportResult> WindowManager::closeCurrentEatingWindowNow(
    Date referenceDate) {
    const auto window = currentWindow_;
    // One that has not started would end before its start.
    if (!window || !(window->startDate() < referenceDate)) return std::nullopt;
    log(kCurrentWindowClosedMessage + window->description() + kClosedNowSuffix);
    // An open window closes itself 20 hours after its start; a later close cannot lengthen it.
    const Date end =
        std::min(referenceDate, window->startDate().addingTimeInterval(Window::kMaximumDuration));
    // Archived before its end is set: the test sees its planned end, and the history holds
    // the same object, which then receives the end.
    ImportResult result = archiveEndedWindow(window, end);
    endCurrentWindow(end, referenceDate, !result.isSuccess());
    return result;
}

void WindowManager::discardCurrentEatingWindow(Date referenceDate) {
    log(kCurrentWindowDiscardedMessage);
    const auto window = currentWindow_;
    if (!window || window->startDate() < referenceDate) {
        endCurrentWindow(referenceDate);
        return;
    }
    // Not started: ending it would give it a negative length. Its day is given up instead.
    setCurrentWindow(nullptr);
    if (schedule_) {
        clearOverrideOnDayOf(window->startDate());
        installNextConflictFreeWindow(
            referenceDate, std::max(referenceDate, startOfCalendarDay(window->startDate(), 1)));
    } else {
        report(Domain::eatingWindowSchedule(), referenceDate);
    }
    tellSchedulePreviousWindow();
}

void WindowManager::endCurrentWindow(Date referenceDate) {
    endCurrentWindow(referenceDate, referenceDate, false);
}

void WindowManager::endCurrentWindow(Date endDate, Date referenceDate, bool dropped) {
    const auto window = currentWindow_;
    if (!window) return;
    window->setEndDate(endDate);
    setCurrentWindow(nullptr);
    if (schedule_) {
        // A dropped window is not the day's window: the day's template stays available.
        if (dropped) {
            clearOverrideOnDayOf(window->startDate());
        } else {
            schedule_->updateUpcomingEatingWindow(window->copy());
        }
        updateCurrentWindowToNextConflictFreeWindowInSchedule(referenceDate);
    } else {
        report(Domain::eatingWindowSchedule(), referenceDate);
    }
    // The most recent eating window is the newest of the history, as everywhere else.
    tellSchedulePreviousWindow();
}

void WindowManager::recalculateUpcomingWindow(Date referenceDate) {
    if (!schedule_ || !schedule_->type().isAffectedByPreviousWindows()) return;
    // Clearing without the revalidation that refills it would leave no window at all.
    if (!planControlAllowsRevalidation()) return;

    const auto current = currentWindow_;
    const bool replace = current && (!(current->startDate() < referenceDate) ||
                                     (current->endDate() && *current->endDate() < referenceDate));
    if (!replace) {
        revalidateEatingWindowSchedule(referenceDate);
        return;
    }
    {
        ScopedAssignment<std::shared_ptr<const Window>> carried(carriedNotes_, current);
        setCurrentWindow(nullptr);
        revalidateEatingWindowSchedule(referenceDate);
    }
    if (currentWindow_) currentWindow_->addMetadata(*current);
}

WindowManager::ImportResult WindowManager::archiveEndedWindow(const std::shared_ptr<Window>& window,
                                                              Date endDate) {
    ImportResult result = addWindow(window, true, endDate);
    if (!result.isSuccess()) {
        // One window a day stays the rule, but the user's window is never dropped unseen.
        LoggingManager::shared()->debugFatalError(
            kDroppedWindowMessage + window->description() + " (" +
            window->startDate().description() + " to " + endDate.description() +
            "), in conflict with " + result.conflictingWindow()->description() + ".");
    }
    return result;
}

void WindowManager::clearOverrideOnDayOf(Date date) {
    auto repeating = std::dynamic_pointer_cast<RepeatingWindowSchedule>(schedule_);
    if (repeating && repeating->explicitOverride() &&
        isOnSameDay(repeating->explicitOverride()->startDate(), date))
        repeating->setExplicitOverride(nullptr);
}

}  // namespace ostrel
