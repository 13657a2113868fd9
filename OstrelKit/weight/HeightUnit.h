#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The unit a height is shown in; stored by its raw text.
enum class HeightUnit { centimeters, feet };

inline constexpr std::array<HeightUnit, 2> kAllHeightUnits = {HeightUnit::centimeters, HeightUnit::feet};

constexpr std::string_view rawValue(HeightUnit unit) {
    switch (unit) {
        case HeightUnit::centimeters: return "centimeters";
        case HeightUnit::feet: return "feet";
    }
    return "feet";
}

// Exactly the two raw texts, case-sensitive; none for any other.
constexpr std::optional<HeightUnit> heightUnitFromRawValue(std::string_view text) {
    for (HeightUnit unit : kAllHeightUnits) {
        if (rawValue(unit) == text) return unit;
    }
    return std::nullopt;
}

}  // namespace ostrel
