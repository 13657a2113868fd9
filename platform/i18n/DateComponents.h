#pragma once

#include <optional>

#include "platform/i18n/TimeZone.h"

namespace platform {

// Calendar fields, each present or absent. Which are present depends on who filled them:
// a calendar fills the ones asked for; a caller sets the ones it means to match or form.
struct DateComponents {
    std::optional<TimeZone> timeZone;
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> nanosecond;
    std::optional<int> weekday;  // 1 = Sunday ... 7 = Saturday
    std::optional<int> weekdayOrdinal;
    std::optional<int> quarter;
    std::optional<int> weekOfMonth;
    std::optional<int> weekOfYear;
    std::optional<int> yearForWeekOfYear;

    bool operator==(const DateComponents&) const = default;
};

}  // namespace platform
