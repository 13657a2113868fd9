#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The unit a weight is shown in; stored by its raw text.
enum class WeightUnit { pounds, kilograms, stone };

inline constexpr std::array<WeightUnit, 3> kAllWeightUnits = {WeightUnit::pounds, WeightUnit::kilograms,
                                                              WeightUnit::stone};

constexpr std::string_view rawValue(WeightUnit unit) {
    switch (unit) {
        case WeightUnit::pounds: return "pounds";
        case WeightUnit::kilograms: return "kilograms";
        case WeightUnit::stone: return "stone";
    }
    return "pounds";
}

// Exactly the three raw texts, case-sensitive; none for any other.
constexpr std::optional<WeightUnit> weightUnitFromRawValue(std::string_view text) {
    for (WeightUnit unit : kAllWeightUnits) {
        if (rawValue(unit) == text) return unit;
    }
    return std::nullopt;
}

}  // namespace ostrel
