/*
 * Runs one table of stored values through the three exact and four loose conversions. Each row
 * holds a value and its seven expected results, and a single loop checks them, so a new case needs
 * only a new row. An exact conversion answers nothing when the value would change or has another
 * kind, such as text. A loose integer, double or bool has an answer for each row, falling back to
 * zero or false, while a loose string is absent for data, dates, arrays and dictionaries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/defaults/ValueConversion.h"

namespace platform {
namespace {

// The two ends of the integer range are also what loose conversion clamps to: 1e19 and infinity
// give kMax, and the text for -1e20 gives kMin.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// NaN is unequal to itself, so a plain EXPECT_EQ on its row would fail even for a right answer;
// expectSameDouble handles that.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ConversionCase {
    const char* name;
    PropertyListValue value;
    std::optional<std::int64_t> exactInteger;
    std::optional<double> exactDouble;
    std::optional<bool> exactBool;
    std::int64_t looseInteger;
    double looseDouble;
    bool looseBool;
    std::optional<std::string> looseString;
};

// Compares presence first, then value. ASSERT_EQ returns from this helper only, so a mismatch is
// recorded and the loop in the test goes on with the next check.
void expectSameDouble(std::optional<double> actual, std::optional<double> expected,
                      const char* name) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << name;
    if (!actual) return;
    if (std::isnan(*expected)) {
        EXPECT_TRUE(std::isnan(*actual)) << name;
    } else {
        // Zero and negative zero compare equal here, so the sign in the "real -0.0" row is pinned
        // by its string "-0" instead.
        EXPECT_EQ(*actual, *expected) << name;
    }
}

TEST(ValueConversion, EveryStoredTypeConvertsAsThePlatformDoes) {
    const std::optional<std::int64_t> noInt;
    const std::optional<double> noDouble;
    const std::optional<bool> noBool;
    const std::optional<std::string> noString;
    // Loose integers drop the fraction toward zero: 3.5 gives 3 and -3.7 gives -3. The integer
    // 2^53+1 lies between two doubles, so exactDouble has no answer while looseDouble gives the
    // neighbour 9007199254740992. Text is read as far as it makes sense for the target: "1e3" is 1
    // as an integer, which stops at the e, but 1000 as a double. Loose bool does not follow the
    // number for text: "+.5" is false although its double is 0.5, and "1e999" is true although its
    // double is 0.
    const ConversionCase cases[] = {
        {"int 3", std::int64_t{3}, 3, 3.0, noBool, 3, 3.0, true, "3"},
        {"int 0", std::int64_t{0}, 0, 0.0, false, 0, 0.0, false, "0"},
        {"int 1", std::int64_t{1}, 1, 1.0, true, 1, 1.0, true, "1"},
        {"int -7", std::int64_t{-7}, -7, -7.0, noBool, -7, -7.0, true, "-7"},
        {"int 2^53+1", std::int64_t{9007199254740993}, 9007199254740993, noDouble, noBool,
         9007199254740993, 9007199254740992.0, true, "9007199254740993"},
        {"int max", kMax, kMax, noDouble, noBool, kMax, 9223372036854775808.0, true,
         "9223372036854775807"},
        {"int min", kMin, kMin, -9223372036854775808.0, noBool, kMin, -9223372036854775808.0, true,
         "-9223372036854775808"},
        {"real 3.0", 3.0, 3, 3.0, noBool, 3, 3.0, true, "3"},
        {"real 3.5", 3.5, noInt, 3.5, noBool, 3, 3.5, true, "3.5"},
        {"real -3.7", -3.7, noInt, -3.7, noBool, -3, -3.7, true, "-3.7"},
        {"real 1.0", 1.0, 1, 1.0, true, 1, 1.0, true, "1"},
        {"real 0.0", 0.0, 0, 0.0, false, 0, 0.0, false, "0"},
        {"real -0.0", -0.0, 0, -0.0, false, 0, -0.0, false, "-0"},
        {"real 0.1", 0.1, noInt, 0.1, noBool, 0, 0.1, true, "0.1"},
        {"real 1e19", 1e19, noInt, 1e19, noBool, kMax, 1e19, true, "1e+19"},
        {"real 2^63", 9223372036854775808.0, noInt, 9223372036854775808.0, noBool, kMax,
         9223372036854775808.0, true, "9223372036854775808"},
        {"real -2^63", -9223372036854775808.0, kMin, -9223372036854775808.0, noBool, kMin,
         -9223372036854775808.0, true, "-9223372036854775808"},
        {"real NaN", kNaN, noInt, kNaN, noBool, 0, kNaN, true, "nan"},
        {"real inf", std::numeric_limits<double>::infinity(), noInt,
         std::numeric_limits<double>::infinity(), noBool, kMax,
         std::numeric_limits<double>::infinity(), true, "inf"},
        {"bool true", true, 1, 1.0, true, 1, 1.0, true, "1"},
        {"bool false", false, 0, 0.0, false, 0, 0.0, false, "0"},
        {"text 42", "42", noInt, noDouble, noBool, 42, 42.0, true, "42"},
        {"text 3.7", "3.7", noInt, noDouble, noBool, 3, 3.7, true, "3.7"},
        {"text YES", "YES", noInt, noDouble, noBool, 0, 0.0, true, "YES"},
        {"text true", "true", noInt, noDouble, noBool, 0, 0.0, true, "true"},
        {"text no", "no", noInt, noDouble, noBool, 0, 0.0, false, "no"},
        {"text 0", "0", noInt, noDouble, noBool, 0, 0.0, false, "0"},
        {"text 007", "007", noInt, noDouble, noBool, 7, 7.0, true, "007"},
        {"text blanks sign", "  -12abc", noInt, noDouble, noBool, -12, -12.0, true, "  -12abc"},
        {"text exponent", "1e3", noInt, noDouble, noBool, 1, 1000.0, true, "1e3"},
        {"text point", "+.5", noInt, noDouble, noBool, 0, 0.5, false, "+.5"},
        {"text inf", "inf", noInt, noDouble, noBool, 0, 0.0, false, "inf"},
        {"text nan", "nan", noInt, noDouble, noBool, 0, 0.0, false, "nan"},
        {"text huge", "99999999999999999999", noInt, noDouble, noBool, kMax, 1e20, true,
         "99999999999999999999"},
        {"text huge negative", "-99999999999999999999", noInt, noDouble, noBool, kMin, -1e20, true,
         "-99999999999999999999"},
        {"text overflow", "1e999", noInt, noDouble, noBool, 1, 0.0, true, "1e999"},
        {"text empty", "", noInt, noDouble, noBool, 0, 0.0, false, ""},
        {"data", Data{'4', '2'}, noInt, noDouble, noBool, 0, 0.0, false, noString},
        {"date", Date(3.0), noInt, noDouble, noBool, 0, 0.0, false, noString},
        {"array", PropertyListArray{std::int64_t{1}}, noInt, noDouble, noBool, 0, 0.0, false,
         noString},
        {"dictionary", PropertyListDictionary{{"a", std::int64_t{1}}}, noInt, noDouble, noBool, 0,
         0.0, false, noString},
    };
    // The checks do not stop the loop, so one run reports every failing row, and the row's name in
    // the message tells them apart.
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(exactInteger(c.value), c.exactInteger) << c.name;
        expectSameDouble(exactDouble(c.value), c.exactDouble, c.name);
        EXPECT_EQ(exactBool(c.value), c.exactBool) << c.name;
        EXPECT_EQ(looseInteger(c.value), c.looseInteger) << c.name;
        expectSameDouble(looseDouble(c.value), c.looseDouble, c.name);
        EXPECT_EQ(looseBool(c.value), c.looseBool) << c.name;
        EXPECT_EQ(looseString(c.value), c.looseString) << c.name;
    }
}

}  // namespace
}  // namespace platform
