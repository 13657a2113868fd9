/*
 * Decides whether the user is fasting or eating at a given date, and gives each mode its duration
 * limits. The windows are asked first: a current window that has begun means eating, otherwise the
 * time after the last previous window may mean fasting. Only when neither answers do the stored
 * dates of the active plan, and without an activation date there is no status.
 */
#include "OstrelKit/manager/WindowManagerStatus.h"

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/settings/Settings.h"

namespace ostrel {

namespace {

constexpr double kLongestFast = 604800;
constexpr double kRecommendedLongestFast = 86400;
constexpr double kLongestEatingWindow = 72000;
constexpr double kRecommendedLongestEatingWindow = 36000;

}  // namespace

double WindowManagerStatus::Mode::maximumPossibleDuration() const {
    return value_ == fasting ? kLongestFast : kLongestEatingWindow;
}

double WindowManagerStatus::Mode::recommendedMaximumDuration() const {
    return value_ == fasting ? kRecommendedLongestFast : kRecommendedLongestEatingWindow;
}

std::optional<double> WindowManagerStatus::knownDuration() const {
    if (!endTime_) return std::nullopt;
    return endTime_->timeIntervalSince(startTime_);
}

std::optional<WindowManager::Status> WindowManager::currentStatus(platform::Date referenceDate) {
    revalidateEatingWindowSchedule(referenceDate);

    // The comparison is strict: at the exact start of the window the status still comes from the
    // steps below.
    if (currentWindow_ && currentWindow_->startDate() < referenceDate) {
        return Status(Status::Mode::eatingWindow, currentWindow_->startDate(),
                      currentWindow_->endDate());
    }

    if (!previousWindows_.empty()) {
        const Window& last = *previousWindows_.back();
        if (fastDuration(last, referenceDate)) {
            std::optional<platform::Date> end;
            if (currentWindow_) end = currentWindow_->startDate();
            // The fast ends where the coming window starts; without a current window its end stays
            // open.
            return Status(Status::Mode::fasting, last.endDate().value_or(referenceDate), end);
        }
    }

    // Nothing of the windows tells: the active plan's dates do, when it has been activated.
    const auto activation = Setting::activeFastingPlanActivationDate().value();
    if (!activation) return std::nullopt;
    const auto start = Setting::activeFastingPlanStartDate().value();
    if (!start) return Status(Status::Mode::fasting, *activation, std::nullopt);
    // An activation before the start stands for the same time on the following day.
    const platform::Date end = *activation < *start ? addingDays(*activation, 1) : *activation;
    // With a start at 20:00 and an activation at 12:00 the same day, the end moves to 12:00 the
    // next day, a fast of 16 hours.
    return Status(Status::Mode::fasting, *start, end);
}

}  // namespace ostrel
