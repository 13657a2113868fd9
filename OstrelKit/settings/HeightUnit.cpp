/*
 * Turns a height unit into its symbol, platform unit, localised name and coded text, and formats
 * heights given in centimetres. For feet, displayString converts first, rejects what cannot be
 * split, and lets splitFeet produce the whole feet and inches it joins. Coding goes through the
 * raw text, and decoding throws on a text that names no unit.
 */
#include "OstrelKit/settings/HeightUnit.h"

#include <cmath>
#include <cstdio>

#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/coding/CodingErrors.h"

namespace ostrel {

namespace {

constexpr const char* kCodingTypeName = "HeightUnit";
constexpr const char* kNotShown = "--";
// Whole parts from here on do not fit a 64-bit integer.
constexpr double kSplitLimit = 9.2e18;

}  // namespace

std::string_view symbol(HeightUnit unit) {
    switch (unit) {
        case HeightUnit::centimeters:
            return platform::UnitLength::kCentimetersSymbol;
        case HeightUnit::feet:
            return platform::UnitLength::kFeetSymbol;
    }
    return platform::UnitLength::kFeetSymbol;
}

platform::UnitLength measurementUnit(HeightUnit unit) {
    return unit == HeightUnit::centimeters ? platform::UnitLength::centimeters()
                                           : platform::UnitLength::feet();
}

std::string name(HeightUnit unit) {
    switch (unit) {
        case HeightUnit::centimeters:
            return LocalizedString("pref_summary_weight_unit_cm", "A height measurement unit");
        case HeightUnit::feet:
            return LocalizedString("pref_summary_weight_unit_ft",
                                   "A height measurement unit common in the United States");
    }
    return {};
}

std::string displayString(HeightUnit unit, double centimetersValue) {
    if (!std::isfinite(centimetersValue)) return kNotShown;
    // The largest finite double prints 309 digits here; with a sign, the unit symbol and the
    // terminator it still fits.
    char buffer[400];
    if (unit == HeightUnit::centimeters) {
        std::snprintf(buffer, sizeof buffer, "%.0f%s", centimetersValue,
                      platform::UnitLength::kCentimetersSymbol);
        return buffer;
    }
    const double feet =
        platform::UnitLength::centimeters().convert(centimetersValue, platform::UnitLength::feet());
    // Checked before splitting because splitFeet answers (0, 0) for such a value, which would read
    // as a real height of zero.
    if (!(std::fabs(feet) < kSplitLimit)) return kNotShown;
    // 180 cm is about 5.9055 ft: whole 5, remainder 0.9055 * 12 = 10.87, rounded to 11, giving
    // 5'11ft.
    const auto [whole, inches] = splitFeet(feet, true);
    return std::to_string(whole) + "'" + std::to_string(inches) + platform::UnitLength::kFeetSymbol;
}

std::pair<std::int64_t, std::int64_t> splitFeet(double value, bool twelfths) {
    // Written as a negated comparison so that NaN, which compares false, also returns here; the
    // casts below are undefined for values outside the 64-bit range.
    if (!(std::fabs(value) < kSplitLimit)) return {0, 0};
    // Rounding to thousandths lets a value just under a whole foot count as that foot: 5.9996
    // becomes 6, and its remainder of -0.0004 rounds to 0 parts.
    const double rounded = std::round(value * 1000) / 1000;
    auto whole = static_cast<std::int64_t>(std::trunc(rounded));
    const std::int64_t parts = twelfths ? 12 : 10;
    // The remainder comes from the value itself, not from the rounded one.
    auto part = static_cast<std::int64_t>(
        std::round((value - static_cast<double>(whole)) * static_cast<double>(parts)));
    // For 5.96 in twelfths, 0.96 * 12 = 11.52 rounds to 12, so 5 becomes 6 and the part 0.
    // Negative values carry downwards: -5.96 gives (-6, 0). The whole must be adjusted before the
    // part is reduced.
    if (part >= parts || part <= -parts) {
        whole += part / parts;
        part %= parts;
    }
    return {whole, part};
}

void encodeHeightUnit(HeightUnit unit, platform::Encoder& encoder) {
    encoder.singleValueContainer()->encode(std::string(unit.rawValue()));
}

HeightUnit decodeHeightUnit(platform::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto text = container->decode<std::string>();
    // The match is exact, so "Feet" falls through to the error, which carries the coding path and
    // the rejected text.
    if (auto unit = HeightUnit::fromRawValue(text)) return *unit;
    throw platform::DecodingError::dataCorrupted(
        {container->codingPath(),
         std::string("Cannot initialize ") + kCodingTypeName + " from invalid String value " + text,
         nullptr});
}

}  // namespace ostrel
