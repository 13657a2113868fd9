#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/coding/PropertyList.h"

namespace platform {

// Conversions of one stored property-list value, shared by UserDefaults and by callers
// that read an object once and convert it themselves.
//
// The exact conversions follow the platform's bridging of a stored number to a typed
// value: they succeed only when no information is lost. A boolean counts as the number
// 0 or 1 there, as the platform stores it. Text, data, dates and collections never convert.

// An integer, or a real that is whole and within range (3.0 -> 3; 3.5, NaN, 1e19 -> none);
// a boolean gives 0 or 1.
std::optional<std::int64_t> exactInteger(const PropertyListValue& value);
// A real as it is, or an integer that a double holds exactly (2^53 + 1 -> none);
// a boolean gives 0.0 or 1.0.
std::optional<double> exactDouble(const PropertyListValue& value);
// A boolean as it is, or a number equal to 0 or 1 (2 and 0.5 -> none).
std::optional<bool> exactBool(const PropertyListValue& value);

// The loose conversions of the platform's typed getters.

// A number truncated toward zero and clamped to the range (NaN -> 0); a boolean 0 or 1;
// text by its leading decimal integer ("42abc" -> 42, "3.7" -> 3, "x" -> 0); else 0.
std::int64_t looseInteger(const PropertyListValue& value);
// A number or boolean as a double; text by its leading decimal number ("2.5kg" -> 2.5,
// "1e3" -> 1000; "inf" and out-of-range text -> 0); else 0.
double looseDouble(const PropertyListValue& value);
// A boolean as it is; a number when nonzero; text that starts (after blanks, a sign and
// zeros) with Y, y, T, t or a digit 1-9 ("YES", "true", "1"); else false.
bool looseBool(const PropertyListValue& value);
// Text as it is; a number as its shortest decimal form (3 -> "3", 2.5 -> "2.5"); a
// boolean as "1" or "0"; else none.
std::optional<std::string> looseString(const PropertyListValue& value);

}  // namespace platform
