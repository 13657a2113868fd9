/*
 * Plans the reminders that follow calendar days and times of day. The schedule functions work out
 * a day and time and pass a trigger, category and texts through request() to the shared
 * NotificationManager. One-off reminders take a dated trigger from makeTrigger, whose null for a
 * past moment makes request() drop them; the manual-control ones take a repeating trigger from
 * daily() and are filtered by the current status instead. Nothing here removes earlier requests,
 * so a re-plan has to clear them first.
 */
#include "OstrelKit/notifications/Reminders.h"

#include <climits>
#include <functional>

#include "OstrelKit/foundation/ApplicationExtension.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/notifications/NotificationCategory.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "OstrelKit/settings/DayOfWeekOffset.h"
#include "OstrelKit/settings/Settings.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

using platform::Calendar;
using platform::Date;
using Component = Calendar::Component;
using StatusMode = NotificationWindowSource::StatusMode;

constexpr int kWaterMinute = 45;
constexpr int kWaterHours[] = {8, 13, 18};
// Inclusive: days 0, 1 and 2, the same three days as ScheduleRegistrations::kWaterDays.
constexpr std::int64_t kLastWaterDay = 2;
constexpr int kChallengeHour = 20;
constexpr int kChallengeMinute = 40;
constexpr int kWeightHour = 9;
constexpr int kWeightMinute = 15;
constexpr int kDaysPerWeek = 7;
constexpr int kHoursPerDay = 24;

bool isOn(const Setting::EnumSetting<BooleanOption>& setting) {
    return setting.value() == BooleanOption::enabled;
}

void request(const NotificationCategory::Pointer& category,
             const std::shared_ptr<const platform::UNNotificationTrigger>& trigger,
             const NotificationContentPresenter::Texts& texts) {
    // A moment already past is not planned at all.
    if (!trigger) return;
    NotificationManager::shared()->scheduleNotification(category, trigger, texts.first,
                                                        texts.second);
}

// Planning several days calls the schedulers once per day, and this lets a reminder that belongs
// to no particular window through only once. An offset of -1, used for a window already under way,
// is refused as well.
bool onlyForTheFirstDay(std::optional<std::int64_t> offset) { return !offset || *offset == 0; }

std::optional<StatusMode> statusNow() {
    auto source = NotificationWindowSource::shared();
    return source ? source->currentStatusMode(now()) : std::nullopt;
}

// With only the hour and minute set, the trigger matches every day, and it repeats.
std::shared_ptr<const platform::UNCalendarNotificationTrigger> daily(int hour, int minute) {
    platform::DateComponents components;
    components.hour = hour;
    components.minute = minute;
    return platform::UNCalendarNotificationTrigger::trigger(components, true);
}

}  // namespace

std::shared_ptr<const platform::UNCalendarNotificationTrigger> Reminders::makeTrigger(
    std::int64_t days, int hour, int minute) {
    // Checked before the narrowing cast to int. A negative day, such as the offset -1, gives no
    // trigger.
    if (days < 0 || days > INT_MAX) return nullptr;
    const Calendar calendar = Calendar::current();
    const Date day = addingDays(now(), static_cast<int>(days));
    // The whole date: a day of the month alone would fire in a later month, or never.
    platform::DateComponents components = calendar.dateComponents(
        {Component::era, Component::year, Component::month, Component::day}, day);
    components.hour = hour;
    components.minute = minute;
    components.second = 0;
    // Turned back into a date only to compare it with the clock. At 09:00, day 0 at 08:45 gives
    // null while day 1 gives tomorrow's 08:45; a moment equal to now also counts as past.
    const std::optional<Date> moment = calendar.date(components);
    if (!moment || *moment <= now()) return nullptr;
    return platform::UNCalendarNotificationTrigger::trigger(components, false);
}

void Reminders::scheduleWaterTrackerDay(std::int64_t day,
                                        const NotificationContentPresenter& presenter) {
    // Hours already gone are dropped one by one: planned at 14:00 for day 0, only 18:45 is
    // requested.
    for (int hour : kWaterHours) {
        request(NotificationCategory::waterTracker(), makeTrigger(day, hour, kWaterMinute),
                presenter.waterTrackerLocalsTexts());
    }
}

void Reminders::scheduleWaterTrackerNotifications(std::optional<std::int64_t> offset,
                                                  const NotificationContentPresenter& presenter) {
    if (!isOn(Setting::waterTrackerNotification())) return;
    if (!offset) {
        // Without an offset no further calls for later days are expected, so all the days are
        // planned at once. With an offset each call covers just its own day, which avoids
        // requesting a day twice.
        for (std::int64_t day = 0; day <= kLastWaterDay; ++day)
            scheduleWaterTrackerDay(day, presenter);
    } else if (*offset <= kLastWaterDay) {
        scheduleWaterTrackerDay(*offset, presenter);
    }
}

void Reminders::scheduleChallengesNotifications(std::optional<std::int64_t> offset,
                                                const NotificationContentPresenter& presenter) {
    if (!onlyForTheFirstDay(offset) || !isOn(Setting::challengesNotification())) return;
    const Date today = now();
    // A one-day challenge ending today shuts out the reminders of a longer one, even after 20:40
    // when its own request is dropped.
    if (isOnSameDayAs(today, Setting::endOfOnesChallengeDate().value())) {
        request(NotificationCategory::challenges(),
                makeTrigger(0, kChallengeHour, kChallengeMinute),
                presenter.singleChallengeLocalsTexts());
        return;
    }
    const std::optional<Date> lastDay = Setting::lastDayOfChallengeDate().value();
    if (!lastDay) return;
    // The days from today through the last day, counted on the calendar so that the
    // reminder's day does not depend on the hour of planning: 1 when the last day is today.
    const std::int64_t s = calendarDaysSince(today, *lastDay) + 1;
    // With the last day three days off, s is 4: the finish text goes to day 3 and the remind text
    // to day 1. A last day already past makes s zero or less, and nothing is requested.
    if (s == 1) {
        request(NotificationCategory::challenges(),
                makeTrigger(0, kChallengeHour, kChallengeMinute),
                presenter.multChallengeFinishLocalsTexts());
    } else if (s >= 2) {
        request(NotificationCategory::challenges(),
                makeTrigger(s - 1, kChallengeHour, kChallengeMinute),
                presenter.multChallengeFinishLocalsTexts());
        // When s is 2, tomorrow is the last day and already has the finish text, so a second
        // reminder there would double it.
        if (s >= 3) {
            request(NotificationCategory::challenges(),
                    makeTrigger(1, kChallengeHour, kChallengeMinute),
                    presenter.multChallengeRemindLocalsTexts());
        }
    }
}

void Reminders::scheduleWeightNotifications(std::optional<std::int64_t> offset,
                                            const NotificationContentPresenter& presenter) {
    if (!onlyForTheFirstDay(offset) || !isOn(Setting::weightNotification())) return;
    const std::optional<Date> lastLog = Setting::lastWeightLogDate().value();
    if (!lastLog) return;
    // Can lie in the past when the last weigh-in is more than a week old; g is then negative.
    const Date due = addingDays(*lastLog, kDaysPerWeek);
    const std::int64_t g = calendarDaysSince(now(), due);
    const std::int64_t p = dayOfWeekOffset(due);
    // Days from today to the end of the week that holds the due day, p being the due day's place
    // in that week counted from 0. Due in 3 days with p = 2 gives 3 + 6 - 2 = 7, four days after
    // the due day. Due 2 days ago with p = 1 gives -2 + 6 - 1 = 3, so an overdue weigh-in is still
    // reminded of within that week.
    const std::int64_t l = g + (kDaysPerWeek - 1) - p;
    // That week is already over. Zero means today, which still works until 09:15.
    if (l < 0) return;
    request(NotificationCategory::weightLog(), makeTrigger(l, kWeightHour, kWeightMinute),
            presenter.weightRemindLocalsTexts());
}

void Reminders::scheduleManualControlNotifications(Date start, Date end) {
    // From here on only the times of day of the stored dates count, placed on today; for a window
    // across midnight, *e therefore comes before *s.
    const std::optional<Date> s = ol(start).convertToToday();
    const std::optional<Date> e = ol(end).convertToToday();
    if (!s || !e) return;
    const Calendar calendar = Calendar::current();
    const int startHour = calendar.component(Component::hour, *s);
    const int startMinute = calendar.component(Component::minute, *s);
    const int endHour = calendar.component(Component::hour, *e);
    const int endMinute = calendar.component(Component::minute, *e);
    // Adding a day's hours before the modulo keeps midnight in range: hour 0 becomes 23, not -1.
    auto hourBefore = [](int hour) { return (hour + kHoursPerDay - 1) % kHoursPerDay; };
    // The middle of the fast from today's end to the next start: the same day's start for a
    // window across midnight, else tomorrow's.
    const std::optional<double> fast =
        NotificationContentPresenter::manualControlFastLength(start, end);
    // An end at 20:00 and a fast of 16 hours give 04:00 tomorrow. The trigger uses just that hour
    // and minute, while the skip test below uses the full moment. An unknown length counts as
    // zero, which puts the middle at the end of the window.
    const Date middle = e->addingTimeInterval(fast.value_or(0) / 2);
    const NotificationContentPresenter presenter;

    // One row per reminder. The rows hold references and lambdas that capture this function's
    // locals, so the table must not outlive the call.
    struct Reminder {
        int hour, minute;
        StatusMode skipWhile;
        Date moment;  // skipped while the status holds and this moment is still ahead
        const NotificationCategory::Pointer& category;
        // A function, so that the texts are built only for a reminder that passes both checks
        // below.
        std::function<NotificationContentPresenter::Texts()> texts;
        const Setting::EnumSetting<BooleanOption>& gate;
    };
    const Reminder reminders[] = {
        {startHour, startMinute, StatusMode::eatingWindow, *s, NotificationCategory::windowOpened(),
         [&] {
             return NotificationContentPresenter::Texts{presenter.windowOpenManualControlTitle(),
                                                        presenter.windowOpenManualControlBody(*e)};
         },
         Setting::sendWindowOpenedNotification()},
        {endHour, endMinute, StatusMode::fasting, *e, NotificationCategory::windowClosed(),
         [&] {
             return NotificationContentPresenter::Texts{presenter.windowClosedManualControlTitle(),
                                                        presenter.windowCloseManualControlBody(*s)};
         },
         Setting::sendWindowClosedNotification()},
        {hourBefore(startHour), startMinute, StatusMode::eatingWindow, s->addingTimeInterval(-3600),
         NotificationCategory::hourBeforeWindow(),
         [&] {
             return NotificationContentPresenter::Texts{presenter.hourBeforeWindowTitle(),
                                                        presenter.hourBeforeWindowSubtitle(*s, *e)};
         },
         Setting::sendHourBeforeWindowNotification()},
        {hourBefore(endHour), endMinute, StatusMode::fasting, e->addingTimeInterval(-3600),
         NotificationCategory::hourBeforeFasting(),
         [&] {
             return NotificationContentPresenter::Texts{
                 presenter.hourBeforeFastingTitle(), presenter.hourBeforeFastingSubtitle(*s, *e)};
         },
         Setting::sendHourBeforeFastingNotification()},
        {calendar.component(Component::hour, middle), calendar.component(Component::minute, middle),
         StatusMode::eatingWindow, middle, NotificationCategory::halfOfFasting(),
         [&] {
             return NotificationContentPresenter::Texts{presenter.halfOfFastingTitle(),
                                                        presenter.halfOfFastingSubtitle()};
         },
         Setting::sendHalfOfFastingNotification()},
    };
    for (const auto& reminder : reminders) {
        const std::optional<StatusMode> status = statusNow();
        // Eating at 11:30 with a start at 12:00 means the window was opened early, so the opening
        // reminder is left out; at 12:30 that moment is past and the daily trigger first fires
        // tomorrow. An unknown status equals neither mode, so it skips nothing. A skipped reminder
        // is gone for later days too, until the next planning.
        if (status == reminder.skipWhile && reminder.moment > now()) continue;
        if (!isOn(reminder.gate)) continue;
        request(reminder.category, daily(reminder.hour, reminder.minute), reminder.texts());
    }
}

}  // namespace ostrel
