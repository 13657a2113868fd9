/*
 * Converts weights between pounds, kilograms and stone, and turns a weight into display text or a
 * unit into coded text. Two different units convert through kilograms. A stone weight is rounded
 * twice with the same digit settings: in the current locale for the reader, and in a fixed locale
 * that is parsed back to a number to decide between carrying, dropping and showing the pounds.
 * Nothing is kept between calls.
 */
#include "OstrelKit/settings/WeightUnit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "OstrelKit/foundation/DoubleText.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/coding/CodingErrors.h"
#include "platform/i18n/NumberFormatter.h"

namespace ostrel {

namespace {

constexpr const char* kCodingTypeName = "WeightUnit";
constexpr const char* kNotShown = "--";
constexpr const char* kStoneSuffix = "st";
constexpr int kShownFractionDigits = 1;

// Both the shown text and the carry test take their formatter from here, so a change of digits
// reaches both and they cannot disagree on rounding.
platform::NumberFormatter shownNumberFormatter() {
    platform::NumberFormatter formatter;
    formatter.minimumFractionDigits = 0;
    formatter.maximumFractionDigits = kShownFractionDigits;
    return formatter;
}

// One fraction digit at most, in the current locale.
std::string shownNumber(double value) {
    // When the formatter gives no text, the plain description of the double stands in.
    if (auto text = shownNumberFormatter().string(value)) return *text;
    return doubleDescription(value);
}

// The value as the texts above round it, whatever the locale writes.
double shownValue(double value) {
    auto formatter = shownNumberFormatter();
    // The text is read back by strtod, which in the default C locale stops at a decimal comma:
    // "13,9" would come back as 13.
    formatter.setLocale(platform::Locale("en_US_POSIX"));
    const auto text = formatter.string(value);
    return text ? std::strtod(text->c_str(), nullptr) : value;
}

std::string withAbbreviation(double value, WeightUnit unit) {
    return shownNumber(value) + " " + std::string(abbreviation(unit));
}

std::string wholeNumber(double whole) {
    // The largest double has 309 digits before the point, so sign and terminator fit too.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", whole);
    return buffer;
}

}  // namespace

std::string_view abbreviation(WeightUnit unit) {
    switch (unit) {
        case WeightUnit::pounds:
            return "lb";
        case WeightUnit::kilograms:
            return "kg";
        case WeightUnit::stone:
            return "st";
    }
    return "lb";
}

std::string name(WeightUnit unit) {
    switch (unit) {
        case WeightUnit::pounds:
            return LocalizedString("Pounds",
                                   "A weight measurement unit common in the United States");
        case WeightUnit::kilograms:
            return LocalizedString("Kilograms", "A weight measurement unit");
        case WeightUnit::stone:
            return LocalizedString("Stone",
                                   "A weight measurement unit common in the United Kingdom");
    }
    return {};
}

double convertWeightToKilograms(WeightUnit unit, double value) {
    switch (unit) {
        case WeightUnit::pounds:
            return value * kKilogramsPerPound;
        case WeightUnit::kilograms:
            return value;
        case WeightUnit::stone:
            return (value * kKilogramsPerPound) * kPoundsPerStone;
    }
    return value;
}

double convertWeightFromKilograms(WeightUnit unit, double kilograms) {
    switch (unit) {
        case WeightUnit::pounds:
            return kilograms * kPoundsPerKilogram;
        case WeightUnit::kilograms:
            return kilograms;
        case WeightUnit::stone:
            return (kilograms * kPoundsPerKilogram) * kStonesPerPound;
    }
    return kilograms;
}

double convert(WeightUnit to, double weight, WeightUnit from) {
    // A trip through kilograms and back could change the last bits, so the same unit skips it.
    if (to == from) return weight;
    return convertWeightFromKilograms(to, convertWeightToKilograms(from, weight));
}

std::string displayString(WeightUnit unit, double value) {
    if (!std::isfinite(value)) return kNotShown;
    if (unit != WeightUnit::stone) return withAbbreviation(value, unit);
    // 11.5 stone splits into 11 whole and 0.5 × 14 = 7 lb, giving "11st 7 lb".
    double whole = std::floor(value);
    double rest = (value - whole) * kPoundsPerStone;
    // 13.96 lb shows as 14 lb, a whole stone; 0.99999 lb shows as 1 lb, not as nothing.
    const double shownRest = shownValue(rest);
    // 11.998 stone leaves 13.972 lb, which would show as 14, so the text becomes "12st" instead of
    // "11st 14 lb".
    if (shownRest >= kPoundsPerStone) {
        whole += 1;
        rest = 0;
    } else if (std::trunc(shownRest) == 0) {
        // A remainder that shows below 1 lb is dropped: 11.05 stone leaves about 0.7 lb and reads
        // "11st".
        rest = 0;
    }
    // Tested before the zero-stone case, so a weight of 0 reads "0st" and not "0 lb".
    if (rest == 0) return wholeNumber(whole) + kStoneSuffix;
    if (whole == 0) return withAbbreviation(rest, WeightUnit::pounds);
    return wholeNumber(whole) + kStoneSuffix + " " + withAbbreviation(rest, WeightUnit::pounds);
}

void encodeWeightUnit(WeightUnit unit, platform::Encoder& encoder) {
    encoder.singleValueContainer()->encode(std::string(unit.rawValue()));
}

WeightUnit decodeWeightUnit(platform::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto text = container->decode<std::string>();
    if (auto unit = WeightUnit::fromRawValue(text)) return *unit;
    throw platform::DecodingError::dataCorrupted(
        {container->codingPath(),
         std::string("Cannot initialize ") + kCodingTypeName + " from invalid String value " + text,
         nullptr});
}

}  // namespace ostrel
