/*
 * Turns dates, windows, weights and schedules into the two forms the commands print: localized
 * text for people and ordered JSON records for programs. The text functions build on formatDate
 * and localizedNumber, so locale rules sit in those two, while JSON dates are written in ISO 8601.
 * The functions keep no state between calls and write to no stream; the caller prints what they
 * return.
 */
#include "OstrelApp/Output.h"

#include "OstrelKit/foundation/DoubleText.h"
#include "OstrelKit/settings/ScheduleType.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/Iso8601.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/NumberFormatter.h"

namespace ostrel::app {

std::string formatDate(platform::Date date) {
    return platform::DateFormatter::localizedString(date, platform::DateFormatter::Style::medium,
                                                    platform::DateFormatter::Style::short_);
}

// A date that has no ISO 8601 form gives an empty string, not an error.
std::string isoDate(platform::Date date) { return platform::writeIso8601(date).value_or(""); }

// A missing date becomes JSON null, which stays distinct from the empty string the other overload
// can give.
nlohmann::ordered_json isoDate(std::optional<platform::Date> date) {
    if (!date) return nullptr;
    return isoDate(*date);
}

// Needs a window that exists, unlike windowJSON, which accepts a null pointer.
std::string windowText(const Window& window) {
    const auto end = window.endDate();
    return formatDate(window.startDate()) + " – " + (end ? formatDate(*end) : "open") + " (" +
           window.type().description() + ")";
}

nlohmann::ordered_json windowJSON(const std::shared_ptr<Window>& window) {
    if (!window) return nullptr;
    platform::JSONEncoder encoder;
    encoder.dateEncodingStrategy = platform::JSONEncoder::DateEncodingStrategy::iso8601;
    // The record is encoded to text and parsed back, so its fields are those of the window's own
    // encoding; ordered_json keeps them in the order they were written.
    return nlohmann::ordered_json::parse(encoder.encode(*window).stringView());
}

std::string localizedNumber(double value, int minimumFractionDigits, int maximumFractionDigits) {
    platform::NumberFormatter formatter;
    formatter.numberStyle = platform::NumberFormatter::Style::decimal;
    formatter.minimumFractionDigits = minimumFractionDigits;
    formatter.maximumFractionDigits = maximumFractionDigits;
    // Should the formatter give no text, the plain description of the number stands in, so the
    // caller gets a string in either case.
    return formatter.string(value).value_or(doubleDescription(value));
}

// With no minimum of fraction digits, a whole value shows none: 80.0 gives "80", and 80.5 gives
// "80.5" in English.
std::string weightText(double value, WeightUnit unit) {
    return localizedNumber(value, 0, 1) + " " + std::string(unit.rawValue());
}

nlohmann::ordered_json weightJSON(const LoggedWeight& weight, WeightUnit unit) {
    return {{"date", isoDate(weight.date())},
            {"weight", weight.weight()},
            {"unit", std::string(unit.rawValue())},
            {"source", weight.source().name}};
}

std::string scheduleKindText(const WindowSchedule& schedule) {
    const ScheduleType type = schedule.type();
    switch (type.kind()) {
        case ScheduleType::Kind::single:
            return "single";
        case ScheduleType::Kind::daily:
            return "daily";
        case ScheduleType::Kind::weekly:
            return "weekly";
        case ScheduleType::Kind::fastingPlan:
            return "fasting plan";
        case ScheduleType::Kind::fastingGoal:
            // Only a fasting goal looks at the repeat strategy; whatever is not repeating is shown
            // as single.
            return type.repeatStrategy() == ScheduleType::RepeatStrategy::repeating
                       ? "fasting goal (repeating)"
                       : "fasting goal (single)";
    }
    // Reached only by a kind that has no case above; the switch has no default.
    return "unknown";
}

std::string unclosedQuoteMessage(const std::string& file, std::int64_t line) {
    return file + ": the quote opened on line " + std::to_string(line) +
           " is never closed, so the rest of the file would be one row; nothing was imported";
}

}  // namespace ostrel::app
