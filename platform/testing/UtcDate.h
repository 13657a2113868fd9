#pragma once

#include <date/date.h>

#include <chrono>

#include "platform/core/Date.h"

namespace platform::testing {

// The instant of a UTC wall time of the proleptic Gregorian calendar; month 1...12.
inline Date utcDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    const date::sys_days civil = date::year{year} / month / day;
    const auto instant = civil + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                         std::chrono::seconds{second};
    return Date::fromTimeIntervalSince1970(static_cast<double>(instant.time_since_epoch().count()));
}

}  // namespace platform::testing
