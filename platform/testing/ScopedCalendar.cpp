/*
 * Swaps one shared calendar preference and keeps the earlier one, possibly none, so nested scopes
 * must end in reverse order.
 */
#include "platform/testing/ScopedCalendar.h"

#include "platform/i18n/Calendar.h"

namespace platform::testing {

ScopedFirstWeekday::ScopedFirstWeekday(int weekday) : previous_(Calendar::preferredFirstWeekday()) {
    Calendar::setPreferredFirstWeekday(weekday);
}

ScopedFirstWeekday::~ScopedFirstWeekday() { Calendar::setPreferredFirstWeekday(previous_); }

}  // namespace platform::testing
