// Revalidation against the schedule, and installing or removing the schedule.

#include <string>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/Settings.h"

namespace ostrel {

// Any mode other than manual passes. In manual mode the current plan must exist and not be
// predefined, so having no plan refuses as well.
bool WindowManager::planControlAllowsRevalidation() const {
    if (Setting::planControlMode().value() != PlanControlMode::manual) return true;
    const auto plan = getCurrentPlan();
    return plan && !plan->isPredefined();
}

void WindowManager::revalidateEatingWindowSchedule(Date upTo) { revalidate(upTo, std::nullopt); }

// Archives the current window once it has ended and takes the schedule's next one, repeating until
// a window is not yet over at upTo or none is offered. A long absence is thus caught up window by
// window in one call. Without searchFrom the first search starts at upTo.
void WindowManager::revalidate(Date upTo, std::optional<Date> searchFrom) {
    if (!planControlAllowsRevalidation()) return;
    bool reported = false;

    if (!previousWindows_.empty() && schedule_)
        schedule_->updatePreviousEatingWindow(previousWindows_.back());

    if (!currentWindow_) {
        setCurrentWindow(schedule_ ? schedule_->nextEatingWindow(searchFrom.value_or(upTo))
                                   : nullptr);
        reported = currentWindow_ != nullptr;
    }

    while (currentWindow_) {
        const std::shared_ptr<Window> window = currentWindow_;
        const auto end = window->endDateCappedAtMaxDuration_Mutating(upTo);
        // An end equal to upTo counts as ended, while a window without an end stays current.
        if (!end || upTo < *end) break;

        // Kept in order: "last window", the shortest fast allowed and the schedules'
        // previous window all read the end of the history.
        insertIntoHistory(window);
        if (schedule_) schedule_->updatePreviousEatingWindow(window);
        setCurrentWindow(nullptr);

        const Date followingDay = startOfCalendarDay(window->startDate(), 1);
        // The earlier of the two, so that no day between the window and upTo is stepped over. For
        // a window begun on Monday and upTo on Thursday, the search resumes as Tuesday starts;
        // with upTo still on Monday evening, it resumes at upTo.
        const Date searchStart = upTo < followingDay ? upTo : followingDay;
        if (schedule_) {
            if (auto next = schedule_->nextEatingWindow(searchStart)) {
                log(kPushingNextFromScheduleMessage);
                setCurrentWindow(std::move(next));
            }
        }
        reported = true;
    }

    // A schedule with nothing more to offer is removed. If no window was installed or archived
    // either, the call ends without a report.
    if (!currentWindow_ && schedule_) {
        setWindowSchedule(nullptr, now(), true);
    } else if (!reported) {
        return;
    }
    report(Domain::scheduleRevalidated(), upTo);
}

void WindowManager::setWindowSchedule(const std::shared_ptr<WindowSchedule>& schedule,
                                      Date referenceDate, bool isNewSchedule) {
    if (!schedule) {
        // The stored plan is cleared even when no schedule is installed; that case then returns
        // before the log and the report.
        if (!readOnly_ && writesSettings_) {
            Setting::activeFastingPlan().update(std::nullopt);
            Setting::activeFastingPlanStartDate().update(std::nullopt);
            Setting::lastSkipDayDate().update(std::nullopt);
        }
        if (!schedule_) return;
    }
    log(kSettingWindowScheduleMessage +
        (schedule ? "Optional(" + schedule->description() + ")" : std::string("nil")));
    if (schedule) {
        // Activation comes first, because the search below already asks the schedule for windows.
        if (isNewSchedule) schedule->didBecomeActive(referenceDate);
        setSchedule(schedule);
        updateCurrentWindowToNextConflictFreeWindowInSchedule(referenceDate);
        return;
    }
    setSchedule(nullptr);
    setCurrentWindow(nullptr);
    report(Domain::eatingWindowSchedule(), referenceDate);
}

void WindowManager::updateCurrentWindowToNextConflictFreeWindowInSchedule(Date referenceDate) {
    installNextConflictFreeWindow(referenceDate, referenceDate);
}

void WindowManager::installNextConflictFreeWindow(Date referenceDate, Date searchFrom) {
    if (!schedule_) return;
    log(kConflictFreeWindowMessage);

    // Past the last history day no offered window can conflict; a schedule that still
    // does after that (it offers windows before the date asked for) counts as exhausted.
    int passesLeft = 8;
    if (!previousWindows_.empty()) {
        const auto days = fullDaysFrom(previousWindows_.back()->startDate(), referenceDate);
        // A count of 5 days allows 13 passes. The cap of 1 << 20 keeps the value within int.
        if (days > 0) passesLeft += static_cast<int>(std::min<std::int64_t>(days, 1 << 20));
    }

    Date cursor = searchFrom;
    std::shared_ptr<Window> offered = schedule_->nextEatingWindow(cursor);
    bool exhausted = false;
    while (offered && windowWithSameDateAs(offered->startDate(), previousWindows_)) {
        if (passesLeft-- == 0) {
            LoggingManager::shared()->debugFatalError(
                "The schedule kept offering windows on days that hold history after " +
                cursor.description() + "; removing it.");
            exhausted = true;
            break;
        }
        // From the end of the day with history, whatever time of day the cursor had, so
        // the next day's window is not stepped over.
        const Date dayEnd = startOfCalendarDay(offered->startDate(), 1);
        // With the cursor at Monday 15:00 and an offer on Monday, the next search starts as
        // Tuesday begins. If the cursor is already past the offered day, a day is added instead,
        // so it still moves forward on each pass.
        cursor = cursor < dayEnd ? dayEnd : addingDays(cursor, 1);
        offered = schedule_->nextEatingWindow(cursor);
    }

    // The schedule is asked again for the same cursor, so it must answer both calls alike: the
    // conflict check was made on the earlier answer.
    std::shared_ptr<Window> next = exhausted ? nullptr : schedule_->nextEatingWindow(cursor);
    if (next) {
        // Read before the move, which leaves next empty.
        const Date start = next->startDate();
        setCurrentWindow(std::move(next));
        report(Domain::eatingWindowSchedule(), start);
        return;
    }
    setWindowSchedule(nullptr, now(), true);
    report(Domain::eatingWindowSchedule(), referenceDate);
}

}  // namespace ostrel
