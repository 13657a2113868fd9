/*
 * Words a count with the plural format found under a key. Both overloads read the current locale
 * and let formatPlural fetch and fill the format with a whole number. They then patch the finished
 * text: the integer one replaces a literal "0.0", the fractional one swaps the rounded-up number
 * for the formatted fraction.
 */
#include "OstrelKit/foundation/LocalizedPlural.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "platform/core/StringReplace.h"
#include "platform/i18n/Bundle.h"
#include "platform/i18n/Locale.h"
#include "platform/i18n/NumberFormatter.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel {

namespace {

constexpr const char* kZeroPointZero = "0.0";
constexpr const char* kFractionalFallbackFormat = "%.01f";

using platform::replaceAll;

// Built once with the locale of its first use and only read afterwards. Never destroyed:
// work on queues may still word durations while the process exits.
const platform::NumberFormatter& pluralNumberFormatter() {
    static const auto& formatter = *new platform::NumberFormatter([] {
        platform::NumberFormatter built;
        built.numberStyle = platform::NumberFormatter::Style::decimal;
        built.allowsFloats = true;
        built.minimumFractionDigits = 0;
        built.maximumFractionDigits = 1;
        built.generatesDecimalNumbers = true;
        return built;
    }());
    return formatter;
}

// Counts outside the 64-bit range would be undefined to convert; they saturate instead.
std::int64_t saturatingInt64(double value) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // The limit 2^63 is exact as a double but one above the largest int64, so equality must
    // saturate too. The lower bound -2^63 does fit, hence the strict comparison below.
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::string formatPlural(const std::string& key, std::int64_t count,
                         const platform::Locale& locale) {
    platform::LocalizedFormat format = platform::Bundle::main().localizedFormat(key);
    const platform::FormatArgument argument(count);
    return platform::String::format(format, &locale, std::span(&argument, 1));
}

}  // namespace

// The unnamed last parameter has no effect on the result.
std::string LocalizedPlural(const std::string& key, std::int64_t count, const std::string&) {
    platform::Locale locale = platform::Locale::current();
    std::string result = formatPlural(key, count, locale);
    replaceAll(result, kZeroPointZero, std::to_string(count));
    return result;
}

std::string LocalizedPlural(const std::string& key, double count, const std::string&) {
    platform::Locale locale = platform::Locale::current();
    // Done before both the formatting and the conversion, since NaN passes the range checks in
    // saturatingInt64 and casting it to an integer is undefined.
    if (std::isnan(count)) count = 0;
    std::string numberText = pluralNumberFormatter().string(count).value_or(
        platform::String::format(kFractionalFallbackFormat, locale, {count}));
    std::int64_t wholeCount = saturatingInt64(std::ceil(count));
    std::string result = formatPlural(key, wholeCount, locale);
    // For 2.5 the whole count is 3, the format yields "3 hours", and replacing "3" with the
    // formatted number leaves "2.5 hours".
    replaceAll(result, std::to_string(wholeCount), numberText);
    return result;
}

}  // namespace ostrel
