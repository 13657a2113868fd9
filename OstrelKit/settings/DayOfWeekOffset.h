#pragma once

#include "platform/core/Date.h"

namespace ostrel {

// Days from the user's chosen first day of the week (the setting firstDayOfWeek, read at
// each call) to the date's weekday in a new Gregorian calendar in the current zone: 0...6.
int dayOfWeekOffset(platform::Date date);

}  // namespace ostrel
