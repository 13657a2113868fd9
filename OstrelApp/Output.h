#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/schedules/WindowSchedule.h"
#include "OstrelKit/settings/WeightUnit.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/core/Date.h"

namespace ostrel::app {

// Texts for people, in the current locale and time zone: "6 May 2024, 14:30".
std::string formatDate(platform::Date date);
// "2024-05-06T14:30:00Z", for JSON.
std::string isoDate(platform::Date date);
nlohmann::ordered_json isoDate(std::optional<platform::Date> date);

// "6 May 2024, 09:00 – 6 May 2024, 17:00 (8.0 hour window)"; "open" for no end.
std::string windowText(const Window& window);
// The window's own JSON record, dates in ISO 8601; null for no window.
nlohmann::ordered_json windowJSON(const std::shared_ptr<Window>& window);

// The number for people in the current locale, rounded to at most `maximumFractionDigits`
// and padded to at least `minimumFractionDigits`: "1,234.5" in English, "1.234,5" in German.
std::string localizedNumber(double value, int minimumFractionDigits, int maximumFractionDigits);
// "80.5 kilograms": the number in the current locale to a tenth, and the unit's raw value.
std::string weightText(double value, WeightUnit unit);
// {"date", "weight", "unit", "source"}, the date in ISO 8601.
nlohmann::ordered_json weightJSON(const LoggedWeight& weight, WeightUnit unit);

// "single", "daily", "weekly", "fasting goal (repeating)", "fasting goal (single)", "fasting plan".
std::string scheduleKindText(const WindowSchedule& schedule);

// Why an import of the CSV file takes nothing: the quote opened on the line never closes,
// so the rest of the file would be one row.
std::string unclosedQuoteMessage(const std::string& file, std::int64_t line);

}  // namespace ostrel::app
