/*
 * Writes a double as text, handling NaN and infinity first so that only finite values reach the
 * digit conversion.
 */
#include "OstrelKit/foundation/DoubleText.h"

#include <charconv>
#include <cmath>

namespace ostrel {

std::string doubleDescription(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Plain digits up to 2^53 and exponential beyond, as the platform prints them.
    const bool exponential =
        std::fabs(value) >= 9007199254740992.0 || (value != 0 && std::fabs(value) < 1e-4);
    // Without a precision argument, to_chars writes the shortest digits that read back to the same
    // value.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      exponential ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // 16 becomes "16.0"; exponential text stays as it is.
    if (!exponential && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace ostrel
