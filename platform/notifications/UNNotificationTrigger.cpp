/*
 * Finds when a calendar trigger next fires by handing its components to the current calendar's
 * forward search.
 */
#include "platform/notifications/UNNotificationTrigger.h"

#include "platform/core/Clock.h"
#include "platform/i18n/Calendar.h"

namespace platform {

std::optional<Date> UNNotificationTrigger::nextTriggerDate() const {
    return nextTriggerDate(Clock::now());
}

std::shared_ptr<const UNCalendarNotificationTrigger> UNCalendarNotificationTrigger::trigger(
    DateComponents dateComponents, bool repeats) {
    return std::shared_ptr<const UNCalendarNotificationTrigger>(
        new UNCalendarNotificationTrigger(std::move(dateComponents), repeats));
}

// repeats plays no part here: the next match is returned either way.
std::optional<Date> UNCalendarNotificationTrigger::nextTriggerDate(Date after) const {
    Calendar calendar = Calendar::current();
    DateComponents matching = dateComponents_;
    if (matching.timeZone) calendar.setTimeZone(*matching.timeZone);
    // The zone now sits on the local calendar, leaving just fields to match. Hour 9 with a Tokyo
    // zone finds 09:00 Tokyo time.
    matching.timeZone.reset();
    return calendar.nextDate(after, matching, Calendar::MatchingPolicy::nextTime,
                             Calendar::RepeatedTimePolicy::first,
                             Calendar::SearchDirection::forward);
}

}  // namespace platform
