#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/archive/UnitLength.h"
#include "platform/coding/Coding.h"

namespace ostrel {

// The unit a height is shown in; stored by its raw text.
class HeightUnit {
  public:
    enum Value { centimeters, feet };

    constexpr HeightUnit(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }   // NOLINT

    // Exactly the two raw texts, case-sensitive; none for any other.
    static constexpr std::optional<HeightUnit> fromRawValue(std::string_view text);
    constexpr std::string_view rawValue() const {
        return value_ == centimeters ? "centimeters" : "feet";
    }

  private:
    Value value_;
};

inline constexpr std::array<HeightUnit, 2> kAllHeightUnits = {HeightUnit::centimeters,
                                                              HeightUnit::feet};

constexpr std::optional<HeightUnit> HeightUnit::fromRawValue(std::string_view text) {
    for (HeightUnit unit : kAllHeightUnits) {
        if (unit.rawValue() == text) return unit;
    }
    return std::nullopt;
}

// "cm" or "ft", the symbol of its length unit.
std::string_view symbol(HeightUnit unit);
// The platform's centimetre or foot.
platform::UnitLength measurementUnit(HeightUnit unit);
// The localised name of the unit.
std::string name(HeightUnit unit);

// A height given in centimetres as shown in this unit: "180cm" (rounded to whole
// centimetres), "5'11ft" (whole feet, an apostrophe, inches). "--" for a value that is not
// finite or too large to split.
std::string displayString(HeightUnit unit, double centimetersValue);

// A value in feet as whole feet and a rounded remainder in twelfths (inches) or tenths,
// halves away from zero. A remainder that rounds up to a whole foot carries into it: 5.96
// gives (6, 0). (0, 0) for a value that is not finite or whose whole part does not fit.
std::pair<std::int64_t, std::int64_t> splitFeet(double value, bool twelfths);

// Coded as its raw text; any other text is a data-corrupted error.
void encodeHeightUnit(HeightUnit unit, platform::Encoder& encoder);
HeightUnit decodeHeightUnit(platform::Decoder& decoder);

}  // namespace ostrel

template <>
struct std::hash<ostrel::HeightUnit> {
    std::size_t operator()(ostrel::HeightUnit unit) const noexcept {
        return std::hash<std::string_view>()(unit.rawValue());
    }
};

template <>
struct platform::CodableTraits<ostrel::HeightUnit> {
    static void encode(ostrel::HeightUnit unit, Encoder& encoder) {
        ostrel::encodeHeightUnit(unit, encoder);
    }
    static ostrel::HeightUnit decode(Decoder& decoder) { return ostrel::decodeHeightUnit(decoder); }
};
