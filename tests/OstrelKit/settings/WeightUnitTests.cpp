/*
 * Pins the raw texts of the weight and height units in both directions, from unit to text and from
 * text back to unit. Any text outside the tables gives an empty optional, not an error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "OstrelKit/settings/HeightUnit.h"
#include "OstrelKit/settings/WeightUnit.h"

namespace ostrel {
namespace {

// The settings store these texts; anything else must read as no unit so the default applies.
TEST(WeightUnitTest, RawTextsBothWaysAndNothingElse) {
    const std::pair<WeightUnit, std::string_view> weights[] = {{WeightUnit::pounds, "pounds"},
                                                               {WeightUnit::kilograms, "kilograms"},
                                                               {WeightUnit::stone, "stone"}};
    for (const auto& [unit, text] : weights) {
        EXPECT_EQ(unit.rawValue(), text);
        EXPECT_EQ(WeightUnit::fromRawValue(text), unit);
    }
    const std::pair<HeightUnit, std::string_view> heights[] = {
        {HeightUnit::centimeters, "centimeters"}, {HeightUnit::feet, "feet"}};
    for (const auto& [unit, text] : heights) {
        EXPECT_EQ(unit.rawValue(), text);
        EXPECT_EQ(HeightUnit::fromRawValue(text), unit);
    }
    // Matching is exact: case counts, a trailing space is not trimmed, and abbreviations, plurals
    // and the empty text are refused. Loosening any of these would turn a text that now falls back
    // to the default into a chosen unit.
    for (std::string_view bad : {"Pounds", "KILOGRAMS", "kg", "stones", "", "pounds "}) {
        EXPECT_EQ(WeightUnit::fromRawValue(bad), std::nullopt) << bad;
    }
    // The British spelling is refused as well, so the text does not follow the language of the
    // user.
    for (std::string_view bad : {"Feet", "cm", "centimetres", "", "foot"}) {
        EXPECT_EQ(HeightUnit::fromRawValue(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace ostrel
