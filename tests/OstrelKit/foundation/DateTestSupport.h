#pragma once

#include "platform/core/Date.h"
#include "platform/i18n/Calendar.h"
#include "platform/testing/UtcDate.h"

namespace ostrel::test {

inline platform::Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::testing::utcDate(y, mo, d, h, mi, s);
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
