#pragma once

#include <date/date.h>

#include <cstdint>

namespace platform {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back, through
// date-tz's calendar. Month 1...12, day 1...31; a day the month lacks rolls over.
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    const date::year_month_day civil{date::year{static_cast<int>(year)}, date::month{month},
                                     date::day{day}};
    return date::sys_days{civil}.time_since_epoch().count();
}

constexpr void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month,
                             unsigned& day) {
    const date::year_month_day civil{date::sys_days{date::days{days}}};
    year = static_cast<int>(civil.year());
    month = static_cast<unsigned>(civil.month());
    day = static_cast<unsigned>(civil.day());
}

static_assert(daysFromCivil(2001, 1, 1) == 11323);
static_assert(daysFromCivil(1970, 1, 1) == 0);

}  // namespace platform
