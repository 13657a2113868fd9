#include "OstrelKit/settings/DayOfWeekOffset.h"

#include "OstrelKit/settings/Settings.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

int dayOfWeekOffset(platform::Date date) {
    // A plain Gregorian calendar: the user's calendar would apply its own first weekday.
    const platform::Calendar calendar(platform::Calendar::Identifier::gregorian);
    const int weekday = calendar.component(platform::Calendar::Component::weekday, date);
    const int firstDay = Setting::firstDayOfWeek().value().rawValue();
    return ((weekday - firstDay) % 7 + 7) % 7;
}

}  // namespace ostrel
