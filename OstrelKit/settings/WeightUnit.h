#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/Coding.h"

namespace ostrel {

// The unit a weight is shown in; stored by its raw text.
class WeightUnit {
  public:
    enum Value { pounds, kilograms, stone };

    constexpr WeightUnit(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }   // NOLINT

    // Exactly the three raw texts, case-sensitive; none for any other.
    static constexpr std::optional<WeightUnit> fromRawValue(std::string_view text);
    constexpr std::string_view rawValue() const {
        switch (value_) {
            case pounds:
                return "pounds";
            case kilograms:
                return "kilograms";
            case stone:
                return "stone";
        }
        return "pounds";
    }

  private:
    Value value_;
};

inline constexpr std::array<WeightUnit, 3> kAllWeightUnits = {
    WeightUnit::pounds, WeightUnit::kilograms, WeightUnit::stone};

constexpr std::optional<WeightUnit> WeightUnit::fromRawValue(std::string_view text) {
    for (WeightUnit unit : kAllWeightUnits) {
        if (unit.rawValue() == text) return unit;
    }
    return std::nullopt;
}

// Conversion factors, applied in the order the conversions below spell out: the last bits
// of every stored number depend on it.
inline constexpr double kKilogramsPerPound = 0.45359237;
inline constexpr double kPoundsPerKilogram = 2.2046226218487757;
inline constexpr double kStonesPerPound = 0.07142857142857142;
inline constexpr double kPoundsPerStone = 14;

// "lb", "kg" or "st".
std::string_view abbreviation(WeightUnit unit);
// The localised name: "Pounds", "Kilograms" or "Stone" in English.
std::string name(WeightUnit unit);

// A value in this unit in kilograms: pounds v × 0.45359237, stone (v × 0.45359237) × 14.
double convertWeightToKilograms(WeightUnit unit, double value);
// Kilograms in this unit: pounds k × 2.2046226218487757, stone (k × 2.2046226218487757) ×
// 0.07142857142857142.
double convertWeightFromKilograms(WeightUnit unit, double kilograms);
// A value in `from` in `to`: unchanged for the same unit, else through kilograms.
double convert(WeightUnit to, double weight, WeightUnit from);

// The text shown for a value in this unit, in the current locale: "72.5 kg", "160.2 lb"
// (one fraction digit at most, ties to even), "11st 7 lb", "7 lb", "11st". A stone
// remainder is judged by its shown value, so 13.96 lb carries into the next stone.
// "--" for a value that is not finite.
std::string displayString(WeightUnit unit, double value);

// Coded as its raw text; any other text is a data-corrupted error.
void encodeWeightUnit(WeightUnit unit, platform::Encoder& encoder);
WeightUnit decodeWeightUnit(platform::Decoder& decoder);

}  // namespace ostrel

template <>
struct std::hash<ostrel::WeightUnit> {
    std::size_t operator()(ostrel::WeightUnit unit) const noexcept {
        return std::hash<std::string_view>()(unit.rawValue());
    }
};

template <>
struct platform::CodableTraits<ostrel::WeightUnit> {
    static void encode(ostrel::WeightUnit unit, Encoder& encoder) {
        ostrel::encodeWeightUnit(unit, encoder);
    }
    static ostrel::WeightUnit decode(Decoder& decoder) { return ostrel::decodeWeightUnit(decoder); }
};
