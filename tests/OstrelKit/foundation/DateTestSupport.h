#pragma once

#include "platform/core/Date.h"
#include "platform/i18n/Calendar.h"

namespace ostrel::test {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
inline long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

inline platform::Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::Date::fromTimeIntervalSince1970(
        static_cast<double>(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s));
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
