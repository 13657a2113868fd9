/*
 * Turns the text of command arguments into dates, numbers, window types and times, and refuses
 * with UsageError what it cannot take whole. The composite readers split their text and hand the
 * pieces to the simpler ones, so a weekly entry passes through the day, window type and time
 * readers in turn. Nothing here keeps state or touches the data folder.
 */
#include "OstrelApp/Arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "OstrelApp/CommandErrors.h"
#include "platform/core/Iso8601.h"

namespace ostrel::app {

namespace {

// The longest window a link or a command may ask for, in hours.
constexpr double kMaximumWindowHours = 20;
// Fractions of a second and zone offsets, as the widget host reads --now.
constexpr platform::Iso8601Format kArgumentDates{true, true};

}  // namespace

platform::Date parseDate(const std::string& text, const std::string& what) {
    std::string reason;
    const auto date = platform::readIso8601(text, kArgumentDates, &reason);
    if (!date)
        throw UsageError(what + " '" + text + "' is not an ISO 8601 date such as " +
                         "2024-05-06T14:30:00Z: " + reason);
    return *date;
}

double parseNumber(const std::string& text, const std::string& what) {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and skips neither leading spaces nor a plus sign, so " 8" and
    // "+8" are refused. For "8h" it reads 8 but stops at the h, short of the end, which is refused
    // too.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The finiteness test is needed because from_chars takes "inf" and "nan" as numbers.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw UsageError(what + " '" + text + "' is not a number");
    return value;
}

int parseInteger(const std::string& text, const std::string& what, int min, int max) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A value too large for int comes back as an error, not as a wrapped number, so the range test
    // sees true values only.
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
        throw UsageError(what + " '" + text + "' is not a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max));
    return value;
}

WindowType parseWindowType(const std::string& text) {
    if (text == "flexible") return WindowType::flexible();
    const double hours = parseNumber(text, "the window length");
    // Both ends are allowed: "20" passes and "20.5" does not, while "0.01" (36 seconds) falls
    // below 1/60.
    if (!(hours >= kShortestWindowHours && hours <= kMaximumWindowHours))
        throw UsageError("the window length '" + text + "' is not " + kWindowHoursRange);
    return WindowType::timed(hours);
}

TimeOfDay parseTimeOfDay(const std::string& text, const std::string& what) {
    const auto colon = text.find(':');
    // The colon and exactly two characters must end the text: "09:30" gives 5 - 2 = 3 and "9:30"
    // gives 4 - 1 = 3, but "9:5" gives 2 and "09:30:00" gives 6.
    if (colon == std::string::npos || colon == 0 || text.size() - colon != 3)
        throw UsageError(what + " '" + text + "' is not a time of day such as 09:30");
    TimeOfDay time;
    try {
        time.hour = parseInteger(text.substr(0, colon), what, 0, 23);
        time.minute = parseInteger(text.substr(colon + 1), what, 0, 59);
    } catch (const UsageError&) {
        // Replaces the message about one half, such as "25", with one that quotes the whole text.
        throw UsageError(what + " '" + text + "' is not a time of day such as 09:30");
    }
    return time;
}

namespace {

std::string lowercase(std::string text) {
    // Through unsigned char, because tolower is undefined for the negative values a plain char can
    // hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

DayOfWeek parseDay(const std::string& name) {
    for (const DayOfWeek day : DayOfWeek::allCases())
        if (lowercase(day.englishName()) == lowercase(name)) return day;
    throw UsageError("'" + name + "' is not a day of the week such as monday");
}

}  // namespace

WeekdayWindow parseWeekdayWindow(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        throw UsageError("'" + text + "' is not a day and time such as monday=09:00,8");
    const DayOfWeek day = parseDay(text.substr(0, equals));
    std::string time = text.substr(equals + 1);
    std::optional<WindowType> type;
    if (const auto comma = time.find(','); comma != std::string::npos) {
        // Taken before the next line cuts the text: "09:00,8" gives the type from "8" and then
        // leaves "09:00" as the time. A comma with nothing after it is refused as a bad window
        // length.
        type = parseWindowType(time.substr(comma + 1));
        time = time.substr(0, comma);
    }
    return {day, parseTimeOfDay(time, "the time of " + text), type};
}

}  // namespace ostrel::app
