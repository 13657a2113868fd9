#pragma once

#include "platform/core/Date.h"

#include "platform/core/CivilDate.h"
#include "platform/i18n/Calendar.h"

namespace ostrel::test {

inline platform::Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::Date::fromTimeIntervalSince1970(
        static_cast<double>(platform::daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + s));
}

// A wall time in the current calendar (a repeated time is its first occurrence).
inline platform::Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    platform::DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return platform::Calendar::current().date(c).value();
}

}  // namespace ostrel::test
