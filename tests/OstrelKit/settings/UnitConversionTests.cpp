/*
 * Checks how weight and height units convert, display, name themselves and code to JSON. Weight
 * conversions are compared by bit pattern, because the order of multiplication is part of the
 * contract, while displays are compared as whole strings. The display tests for weight pin the
 * locale through ScopedEnvironment, since the decimal separator follows it. Most tests walk a
 * table of cases, so a new rule is usually one more row.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "OstrelKit/settings/HeightUnit.h"
#include "OstrelKit/settings/WeightUnit.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

// Comparing bit patterns makes a difference in the last place fail, which EXPECT_DOUBLE_EQ would
// let through. It also lets a NaN match itself, which == does not.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The inputs are picked so that multiplying in another order changes the last bits:
// 11.3 st is 71.758312934 kg when 14 × 0.45359237 is taken first, and 95.25 kg is
// 14.999307480792563 st when the two factors are merged.
TEST(WeightUnitConversionTest, MultipliesInTheStatedOrderBitForBit) {
    struct Case {
        const char* name;
        // Held as a callable so that the conversion runs inside the loop, under the trace that
        // names the case.
        std::function<double()> compute;
        double expected;
    };
    // 14 lb and 1 st must both give 14 × 0.45359237 = 6.35029318 kg. Between pounds and stone no
    // kilogram factor may show: 155 lb is 155 / 14 = 11.0714… st. The sum 0.1 + 0.2 is
    // 0.30000000000000004, so a needless round trip or rounding in a same-unit conversion would be
    // likely to show up.
    const Case cases[] = {
        {"100 kg in lb", [] { return convertWeightFromKilograms(WeightUnit::pounds, 100); },
         220.46226218487757},
        {"14 lb in kg", [] { return convertWeightToKilograms(WeightUnit::pounds, 14); },
         6.35029318},
        {"1 st in kg", [] { return convertWeightToKilograms(WeightUnit::stone, 1); }, 6.35029318},
        {"11.3 st in kg", [] { return convertWeightToKilograms(WeightUnit::stone, 11.3); },
         71.75831293400002},
        {"13.37 st in kg", [] { return convertWeightToKilograms(WeightUnit::stone, 13.37); },
         84.9034198166},
        {"95.25 kg in st", [] { return convertWeightFromKilograms(WeightUnit::stone, 95.25); },
         14.999307480792561},
        {"80 kg in lb", [] { return convertWeightFromKilograms(WeightUnit::pounds, 80); },
         176.36980974790205},
        {"kg stay kg", [] { return convertWeightToKilograms(WeightUnit::kilograms, 0.1 + 0.2); },
         0.1 + 0.2},
        {"14 lb in st", [] { return convert(WeightUnit::stone, 14, WeightUnit::pounds); }, 1.0},
        {"155 lb in st", [] { return convert(WeightUnit::stone, 155, WeightUnit::pounds); },
         11.071428571428571},
        {"kg to lb is one multiplication",
         [] { return convert(WeightUnit::pounds, 154.32 * 0.45359237, WeightUnit::kilograms); },
         154.32},
        {"same unit untouched",
         [] { return convert(WeightUnit::stone, 0.1 + 0.2, WeightUnit::stone); }, 0.1 + 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bits(c.compute()), bits(c.expected)) << c.compute();
    }
    // A same-unit conversion hands back even a NaN with its payload unchanged.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(bits(convert(WeightUnit::pounds, nan, WeightUnit::pounds)), bits(nan));
}

// Stone splits into whole stones and a remainder times 14: 11.1 st leaves 0.1 × 14 = 1.4 lb, and
// 11.5 st leaves 7 lb. The stone part is dropped when it is zero and pounds are shown, so 0.5 st
// is "7 lb", but 0.03 st (0.42 lb) still needs something to show and gives "0st".
TEST(WeightUnitDisplayTest, ShowsOneFractionDigitAndStoneWithPounds) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        WeightUnit unit;
        double value;
        const char* expected;
    };
    // 160.25 is exact in binary, so it is a true tie and goes to the even digit 2. For 11.9999 st
    // the remainder is 13.9986 lb, which shows as 14.0 and so has to carry. NaN and both
    // infinities show as "--" in place of a number.
    const Case cases[] = {
        {WeightUnit::kilograms, 72.0, "72 kg"},
        {WeightUnit::kilograms, 72.46, "72.5 kg"},
        {WeightUnit::kilograms, 0.5, "0.5 kg"},
        {WeightUnit::kilograms, 12345.6, "12345.6 kg"},  // no grouping
        {WeightUnit::pounds, 160.25, "160.2 lb"},        // ties to even
        {WeightUnit::stone, 11.0, "11st"},
        {WeightUnit::stone, 11.5, "11st 7 lb"},
        {WeightUnit::stone, 0.5, "7 lb"},
        {WeightUnit::stone, 0.03, "0st"},    // under a pound is not shown
        {WeightUnit::stone, 11.05, "11st"},  // 0.7 lb is under a pound
        {WeightUnit::stone, 11.1, "11st 1.4 lb"},
        // A remainder shown as 14 lb is a whole stone.
        {WeightUnit::stone, 11.9999, "12st"},
        {WeightUnit::stone, 0.9999, "1st"},
        // 155 lb: the remainder is 0.99999... lb and shows as 1 lb, not as nothing.
        {WeightUnit::stone, 11.071428571428571, "11st 1 lb"},
        {WeightUnit::kilograms, std::nan(""), "--"},
        {WeightUnit::pounds, inf, "--"},
        {WeightUnit::stone, -inf, "--"},
        {WeightUnit::stone, std::nan(""), "--"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayString(c.unit, c.value), c.expected)
            << c.unit.rawValue() << " " << c.value;
    }
}

// The separator changes only the text. The carry to "12st" has to work the same under a comma, so
// it can't depend on finding a point in the formatted remainder.
TEST(WeightUnitDisplayTest, FollowsTheLocalesDecimalSeparator) {
    platform::testing::ScopedEnvironment environment("UTC", "de_DE");
    EXPECT_EQ(displayString(WeightUnit::kilograms, 72.46), "72,5 kg");
    EXPECT_EQ(displayString(WeightUnit::stone, 11.1), "11st 1,4 lb");
    EXPECT_EQ(displayString(WeightUnit::stone, 11.9999), "12st");
}

// The value is in centimetres whichever unit is shown. 180 / 30.48 is 5.9055 ft, and 0.9055 × 12 =
// 10.87 rounds to 11 inches. At 182 cm the inches come to 11.65, round to 12 and must carry to 6'0
// because 5'12 is not a height. 1e300 is finite, yet its feet don't fit a 64-bit whole part, so it
// shows as "--" too.
TEST(HeightUnitTest, DisplaysCentimetresAndFeetWithInchesCarried) {
    struct Case {
        HeightUnit unit;
        double centimeters;
        const char* expected;
    };
    const Case cases[] = {
        {HeightUnit::centimeters, 180.4, "180cm"},
        {HeightUnit::centimeters, 0, "0cm"},
        {HeightUnit::feet, 180, "5'11ft"},
        {HeightUnit::feet, 30.48, "1'0ft"},
        {HeightUnit::feet, 182, "6'0ft"},  // 5.971 ft: the inches round to 12
        {HeightUnit::feet, 152.4, "5'0ft"},
        {HeightUnit::feet, std::nan(""), "--"},
        {HeightUnit::centimeters, std::numeric_limits<double>::infinity(), "--"},
        {HeightUnit::feet, 1e300, "--"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayString(c.unit, c.centimeters), c.expected) << c.centimeters;
    }
}

TEST(HeightUnitTest, SplitsFeetIntoRoundedPartsAndCarries) {
    struct Case {
        double feet;
        // Chooses the scale of the part: twelfths (inches, 0 to 11) when true, tenths (0 to 9)
        // when false.
        bool twelfths;
        std::int64_t whole;
        std::int64_t part;
    };
    // The part is rounded first and carried after. 5.75 in tenths is 7.5 and becomes 8, while 5.96
    // in tenths is 9.6, becomes 10 and carries to 6, 0. A negative value carries away from zero,
    // so -5.96 gives -6, not -5. NaN gives 0, 0, since an integer pair has no way to express it.
    const Case cases[] = {
        {5.9999, true, 6, 0},  // the value rounds to 6.0 first
        {5.96, true, 6, 0},    // 11.52 inches round to a whole foot
        {5.5, true, 5, 6},    {5.04, true, 5, 0},   {5.75, false, 5, 8},  // halves away from zero
        {5.96, false, 6, 0},  {-5.96, true, -6, 0}, {0, true, 0, 0},     {std::nan(""), true, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitFeet(c.feet, c.twelfths), std::make_pair(c.whole, c.part))
            << c.feet << " " << c.twelfths;
    }
}

TEST(UnitsTest, AbbreviationsNamesAndLengthUnits) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    EXPECT_EQ(abbreviation(WeightUnit::pounds), "lb");
    EXPECT_EQ(abbreviation(WeightUnit::kilograms), "kg");
    EXPECT_EQ(abbreviation(WeightUnit::stone), "st");
    EXPECT_EQ(name(WeightUnit::pounds), "Pounds");
    EXPECT_EQ(name(WeightUnit::stone), "Stone");
    EXPECT_EQ(name(HeightUnit::centimeters), "Centimeters");
    EXPECT_EQ(name(HeightUnit::feet), "Feet");
    EXPECT_EQ(symbol(HeightUnit::feet), "ft");
    EXPECT_EQ(measurementUnit(HeightUnit::centimeters), platform::UnitLength::centimeters());
    // This is the factor behind the feet shown for a height in centimetres. EXPECT_DOUBLE_EQ
    // allows a few units in the last place here, unlike the weight conversions above.
    EXPECT_DOUBLE_EQ(platform::UnitLength::feet().convert(1, platform::UnitLength::centimeters()),
                     30.48);
}

// The raw text is the identity of a unit: its hash is the hash of that text, and its JSON is the
// bare quoted text, for example "pounds". Changing a raw text would therefore make JSON already
// written undecodable.
TEST(UnitsTest, HashAndCodeByRawText) {
    for (WeightUnit unit : kAllWeightUnits) {
        EXPECT_EQ(std::hash<WeightUnit>()(unit), std::hash<std::string_view>()(unit.rawValue()));
        const auto json = platform::JSONEncoder().encode(unit);
        EXPECT_EQ(json.stringView(), "\"" + std::string(unit.rawValue()) + "\"");
        EXPECT_EQ(platform::JSONDecoder().decode<WeightUnit>(json), unit);
    }
    for (HeightUnit unit : kAllHeightUnits) {
        EXPECT_EQ(std::hash<HeightUnit>()(unit), std::hash<std::string_view>()(unit.rawValue()));
        EXPECT_EQ(platform::JSONDecoder().decode<HeightUnit>(platform::JSONEncoder().encode(unit)),
                  unit);
    }
    // Display names and abbreviations are not raw texts. Decoding one throws instead of falling
    // back to a default unit.
    EXPECT_THROW(
        platform::JSONDecoder().decode<WeightUnit>(platform::Data::fromString("\"Pounds\"")),
        platform::DecodingError);
    EXPECT_THROW(platform::JSONDecoder().decode<HeightUnit>(platform::Data::fromString("\"cm\"")),
                 platform::DecodingError);
}

}  // namespace
}  // namespace ostrel
