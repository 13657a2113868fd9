/*
 * Takes the present from the process clock and prints dates in UTC.
 */
#include "platform/core/Date.h"

#include <cmath>
#include <ctime>

#include "platform/core/Clock.h"

namespace platform {

Date Date::now() { return Clock::now(); }

std::string Date::description() const {
    // Rounds down, so half a second before 1970 prints as 23:59:59 of the day before.
    const double unix = std::floor(timeIntervalSince1970());
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

}  // namespace platform
