/*
 * Turns one window into triggers handed to the shared notification manager. The daily reminders go
 * first, then come fire times derived from the window's start, its end and the start of the next
 * window. Each of these passes through one local helper, which checks the user's setting and
 * builds the trigger. A window without an end leaves early, either to manual plan control or after
 * its elapsed-time reminders, so the closing notices at the bottom can rely on an end.
 */
#include "OstrelKit/notifications/WindowNotificationPlan.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "OstrelKit/notifications/NotificationCategory.h"
#include "OstrelKit/notifications/NotificationContentPresenter.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "OstrelKit/notifications/Reminders.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel {

namespace {

using platform::Date;

constexpr double kHour = 3600;
constexpr double kFiveHours = 5;
constexpr double kTenHours = 10;
constexpr double kTwentyHours = 20;
constexpr std::int64_t kRecommendationEvery = 5;

bool isOn(const Setting::EnumSetting<BooleanOption>& setting) {
    return setting.value() == BooleanOption::enabled;
}

std::int64_t knownWindowCount() {
    // With no source installed the count is 0, and the window's number is then just its offset.
    auto source = NotificationWindowSource::shared();
    return source ? static_cast<std::int64_t>(source->allWindows().size()) : 0;
}

}  // namespace

// The first test is needed because 0 and negative multiples also leave no remainder: 5 and 10
// pass, while 0, -5 and 7 do not.
bool isTriggerDay(std::int64_t day) { return day > 0 && day % kRecommendationEvery == 0; }

void scheduleDailyReminders(std::optional<std::int64_t> offset) {
    const NotificationContentPresenter presenter;
    Reminders::scheduleWaterTrackerNotifications(offset, presenter);
    Reminders::scheduleChallengesNotifications(offset, presenter);
    Reminders::scheduleWeightNotifications(offset, presenter);
}

void scheduleNotifications(const Window& window, WindowRepeat repeating,
                           const std::shared_ptr<const Window>& nextWindow,
                           std::optional<std::int64_t> offset, bool isGetReady) {
    scheduleDailyReminders(offset);

    const NotificationContentPresenter presenter;
    const Date start = window.startDate();
    const std::optional<Date> end = window.endDate();
    // Manual control needs both of its dates. If either is missing, the window falls through to
    // the ordinary plan below; the daily reminders are already scheduled in both cases.
    if (Setting::planControlMode().value() == PlanControlMode::manual && !end) {
        const auto manualStart = Setting::manualControlStartDate().value();
        const auto manualEnd = Setting::manualControlEndDate().value();
        if (manualStart && manualEnd) {
            Reminders::scheduleManualControlNotifications(*manualStart, *manualEnd);
            return;
        }
    }

    auto manager = NotificationManager::shared();
    // The gate is read at the call, and a disabled one drops the notification silently. Titles and
    // bodies are arguments, so they are built even when the gate is off.
    auto plan = [&](const Setting::EnumSetting<BooleanOption>& gate, Date fireDate,
                    const NotificationCategory::Pointer& category, const std::string& title,
                    const std::string& body) {
        if (!isOn(gate)) return;
        manager->scheduleNotification(category, notificationTrigger(repeating, fireDate), title,
                                      body);
    };

    // In this case the two notices that fire before the window's start are dropped, while those
    // for its opening and afterwards are still planned.
    const bool skip = offset && *offset == -1 && isGetReady;
    // Without a next window the distance is the largest double, so all three elapsed-time checks
    // further down pass.
    const double hoursToNext =
        nextWindow ? nextWindow->startDate().timeIntervalSince(start) / kHour : DBL_MAX;

    if (!skip) {
        plan(Setting::sendHourBeforeWindowNotification(), start.addingTimeInterval(-kHour),
             NotificationCategory::hourBeforeWindow(), presenter.hourBeforeWindowTitle(),
             presenter.hourBeforeWindowSubtitle(window, nextWindow));
    }

    {
        std::int64_t k = 0;
        // The builtin returns true on overflow, and then, as with no offset, the plain opening
        // notice is used. With 3 known windows, offset 2 gives 5 and a recommendation, while
        // offset 3 gives 6 and the plain notice.
        const bool numbered = offset && !__builtin_add_overflow(*offset, knownWindowCount(), &k);
        if (numbered && isTriggerDay(k)) {
            const std::string body =
                platform::String::format(presenter.recommendationSubtitle(), {std::to_string(k)});
            plan(Setting::sendWindowOpenedNotification(), start,
                 NotificationCategory::showRecommendation(), presenter.windowOpenTitle(), body);
        } else {
            plan(Setting::sendWindowOpenedNotification(), start,
                 NotificationCategory::windowOpened(), presenter.windowOpenTitle(),
                 presenter.windowOpenSubtitle(window));
        }
    }

    if (!skip && end && nextWindow && nextWindow->startDate() > *end) {
        // The fast after this window serves as the measure for the one before it. If the window
        // opens at 12:00, closes at 20:00 and the next opens at 12:00, the gap is 16 hours and the
        // notice fires 8 hours before opening, at 04:00.
        const double gap = std::abs(nextWindow->startDate().timeIntervalSince(*end));
        plan(Setting::sendHalfOfFastingNotification(), start.addingTimeInterval(-gap / 2),
             NotificationCategory::halfOfFasting(), presenter.halfOfFastingTitle(),
             presenter.halfOfFastingSubtitle());
    }

    if (!end) {
        // Each reminder is planned only if the next window starts strictly later than it would
        // fire. With 12 hours to the next window, the five and ten hour reminders are planned and
        // the twenty hour one is not.
        if (hoursToNext > kFiveHours) {
            plan(Setting::sendFiveHourReminderNotification(),
                 start.addingTimeInterval(kFiveHours * kHour),
                 NotificationCategory::flexibleWindowStatus(),
                 presenter.flexibleWindowReminderTitle(),
                 presenter.flexibleWindowFiveHourReminderSubtitle());
        }
        if (hoursToNext > kTenHours) {
            plan(Setting::sendTenHourReminderNotification(),
                 start.addingTimeInterval(kTenHours * kHour),
                 NotificationCategory::flexibleWindowStatus(),
                 presenter.flexibleWindowReminderTitle(),
                 presenter.flexibleWindowTenHourReminderSubtitle());
        }
        if (hoursToNext > kTwentyHours) {
            plan(Setting::sendWindowClosedNotification(),
                 start.addingTimeInterval(kTwentyHours * kHour),
                 NotificationCategory::flexibleWindowClosedAutomatically(),
                 presenter.windowClosedTitle(), presenter.flexibleWindowTwentyHourSubtitle());
        }
        // Everything below dereferences the end, so an open window must stop here.
        return;
    }
    const double length = end->timeIntervalSince(start);
    plan(Setting::sendWindowClosedNotification(), *end, NotificationCategory::windowClosed(),
         presenter.windowClosedTitle(), presenter.windowClosedSubtitle(window, nextWindow));
    // For a window of an hour or less, this notice would fire at or before the opening.
    if (length > kHour) {
        plan(Setting::sendHourBeforeFastingNotification(), end->addingTimeInterval(-kHour),
             NotificationCategory::hourBeforeFasting(), presenter.hourBeforeFastingTitle(),
             presenter.hourBeforeFastingSubtitle(window, nextWindow));
    }
}

}  // namespace ostrel
