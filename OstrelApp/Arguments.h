#pragma once

#include <optional>
#include <string>

#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/settings/WindowType.h"
#include "platform/core/Date.h"

namespace ostrel::app {

// Strict readers of command arguments; each throws UsageError naming what it read.

// "2024-05-06T14:30:00Z" or with an offset ("+02:00"); nothing else.
platform::Date parseDate(const std::string& text, const std::string& what);
// The whole text as a finite decimal number.
double parseNumber(const std::string& text, const std::string& what);
// A whole number from min to max.
int parseInteger(const std::string& text, const std::string& what, int min, int max);
// The shortest window a command takes, in hours: a window's dates hold its length to a
// fraction of a second, and a shorter one would read back as another length or as none.
inline constexpr double kShortestWindowHours = 1.0 / 60;
// How the range of a window's hours reads in messages.
inline constexpr const char* kWindowHoursRange =
    "at least one minute (1/60 hour) and at most 20 hours";
// "flexible", or hours from one minute to 20 hours.
WindowType parseWindowType(const std::string& text);

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
};
// "HH:MM" on a 24-hour clock.
TimeOfDay parseTimeOfDay(const std::string& text, const std::string& what);

// One day of a weekly schedule: "monday=09:00", "monday=09:00,8" or "Monday=09:00,flexible".
struct WeekdayWindow {
    DayOfWeek day;
    TimeOfDay time;
    // None: the window type setting.
    std::optional<WindowType> type;
};
WeekdayWindow parseWeekdayWindow(const std::string& text);

}  // namespace ostrel::app
