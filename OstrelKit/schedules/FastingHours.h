#pragma once

// The one table of fasting hours behind both the fasting timeline of the framework and the
// widget's fasting stages, so the two can never disagree.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace ostrel {

// A closed range of hours, both bounds included.
struct FastingHoursRange {
    double lowerBound;
    double upperBound;

    constexpr bool contains(double hours) const {
        return lowerBound <= hours && hours <= upperBound;
    }
    constexpr bool operator==(const FastingHoursRange&) const = default;
};

// One stage of a fast: the hours that belong to it (consecutive, sharing bounds with the
// neighbours) and the stage's own span, which may overlap its neighbours.
struct FastingStageHours {
    FastingHoursRange containsPeriod;
    FastingHoursRange period;
};

inline constexpr std::size_t kFastingStageCount = 12;

inline constexpr std::array<FastingStageHours, kFastingStageCount> kFastingStageHours{{
    {{0, 4.5}, {0, 4.5}},
    {{4.5, 7.5}, {4.5, 7.5}},
    {{7.5, 12}, {7.5, 12}},
    {{12, 13}, {12, 12}},
    {{13, 24}, {12, 24}},
    {{24, 36}, {24, 48}},
    {{36, 48}, {36, 72}},
    {{48, 56}, {48, 56}},
    {{56, 72}, {48, 120}},
    {{72, 96}, {72, 120}},
    {{96, 120}, {96, 168}},
    {{120, 168}, {120, 168}},
}};

// The index (0 for the first stage) of the stage holding the hours, searched from the last
// stage so that a shared bound belongs to the later stage; none below 0, above 168 or NaN.
constexpr std::optional<std::size_t> fastingStageIndex(double hours) {
    for (std::size_t i = kFastingStageCount; i-- > 0;) {
        if (kFastingStageHours[i].containsPeriod.contains(hours)) return i;
    }
    return std::nullopt;
}

}  // namespace ostrel
