#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/schedules/WindowSchedule.h"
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

// "single", "daily", "weekly", "fasting goal (repeating)", "fasting goal (single)", "fasting plan".
std::string scheduleKindText(const WindowSchedule& schedule);

}  // namespace ostrel::app
