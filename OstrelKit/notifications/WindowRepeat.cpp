/*
 * Expresses a repeat choice as calendar fields: the fewer fields a trigger carries, the more
 * moments it matches. The step to the next occurrence follows the same choice, so a new repeat
 * value needs a case in both switches.
 */
#include "OstrelKit/notifications/WindowRepeat.h"

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

namespace {

constexpr int kDaysPerWeek = 7;

}  // namespace

std::shared_ptr<const platform::UNCalendarNotificationTrigger> notificationTrigger(
    WindowRepeat repeat, platform::Date fireDate) {
    using Component = platform::Calendar::Component;
    const platform::Calendar calendar = platform::Calendar::current();
    platform::DateComponents components;
    switch (repeat) {
        case WindowRepeat::never:
            // Era down to second pin one moment, and any fraction of a second is lost. The time
            // zone ties the fields to the zone they were read in.
            components = calendar.dateComponents(
                {Component::era, Component::year, Component::month, Component::day, Component::hour,
                 Component::minute, Component::second, Component::timeZone},
                fireDate);
            break;
        case WindowRepeat::daily:
            // With no date fields, a fire time of 08:30:00 matches on every day.
            components = calendar.dateComponents(
                {Component::hour, Component::minute, Component::second, Component::timeZone},
                fireDate);
            break;
        case WindowRepeat::weekly:
            // The weekday is the only date field, so the time matches once a week.
            components =
                calendar.dateComponents({Component::weekday, Component::hour, Component::minute,
                                         Component::second, Component::timeZone},
                                        fireDate);
            break;
    }
    return platform::UNCalendarNotificationTrigger::trigger(components,
                                                            repeat != WindowRepeat::never);
}

std::optional<platform::Date> nextOccurance(WindowRepeat repeat, platform::Date after) {
    switch (repeat) {
        case WindowRepeat::never:
            return std::nullopt;
        case WindowRepeat::daily:
            return addingDays(after, 1);
        case WindowRepeat::weekly:
            return addingDays(after, kDaysPerWeek);
    }
    // Each enumerator returns above; this covers a value outside the enum.
    return std::nullopt;
}

}  // namespace ostrel
