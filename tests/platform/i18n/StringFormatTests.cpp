/*
 * Runs printf-like formats with %@ and plural variables through the formatter and compares whole
 * results. Tests that care about errors use formatChecked, which returns the text together with an
 * optional error; the others call String::format, which returns the text alone. A faulty format,
 * or a faulty plural form inside one, yields the outer format text unchanged, never a partly
 * filled one. Plural tests build a format with per-category forms, let the language's rules pick
 * one for the argument, and expect that form filled in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/i18n/Locale.h"
#include "platform/i18n/StringFormat.h"

namespace platform {
namespace {

// The faulty-format test leaves the expected text empty, because there the result is compared with
// the format itself.
struct FormatCase {
    std::string format;
    std::vector<FormatArgument> arguments;
    std::string expected;
};

// Wraps the plain string without language or plural variables. A null locale means no localisation
// of the number.
FormatResult run(const std::string& format, const std::vector<FormatArgument>& arguments,
                 const Locale* locale = nullptr) {
    return String::formatChecked(LocalizedFormat(format), locale, arguments);
}

TEST(StringFormatTest, ConversionsWithoutLocale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In "%1@" the 1 is a width, not a position, so arguments are taken in order and "item" is
    // already wide enough. Integers are 64 bits wide even without a length modifier, which is why
    // -1 under %u prints as 18446744073709551615. The precision of %s counts characters, not
    // bytes: two of "ünïcode" are "ün", three bytes in UTF-8. A zero printed with precision 0
    // vanishes, and a rounded -0.04 keeps its sign. Arguments beyond those the format uses are
    // ignored without an error.
    const std::vector<FormatCase> cases = {
        {"%@ - %@", {"5:00 pm", "9:00 pm"}, "5:00 pm - 9:00 pm"},
        {"%1$@ on %2$@", {"Lunch", "May 2"}, "Lunch on May 2"},
        {"%2$@ before %1$@", {"a", "b"}, "b before a"},
        {"%1@ on %2@", {"item", "date"}, "item on date"},  // an untranslated key read as a format
        {"%d|%ld|%lld",
         {42, -7, std::numeric_limits<std::int64_t>::min()},
         "42|-7|-9223372036854775808"},
        {"%.01f", {2.5}, "2.5"},
        {"%.01f", {16.0}, "16.0"},
        {"%.0f|%.1f", {24.0, 4.5}, "24|4.5"},
        {"%f", {0.1}, "0.100000"},
        {"%.1f", {-0.04}, "-0.0"},
        {"100%% of %@", {"goal"}, "100% of goal"},
        {"[%5d][%-5d][%05d][%+d][% d]", {42, 42, -42, 42, 42}, "[   42][42   ][-0042][+42][ 42]"},
        {"%x %X %#x %o %#o %u",
         {255, 255, 255, 8, 8, -1},
         "ff FF 0xff 10 010 18446744073709551615"},
        {"[%.3d][%.0d]", {7, 0}, "[007][]"},
        {"%e|%.2E|%g|%G",
         {12345.678, 0.000123, 0.0001, 1e20},
         "1.234568e+04|1.23E-04|0.0001|1E+20"},
        {"%f %F %5.1f", {inf, -inf, nan}, "inf -INF   nan"},
        {"%a", {1.0}, "0x1p+0"},
        {"%s and %.2s", {"text", "ünïcode"}, "text and ün"},
        {"%6@|%-6@|", {"ab", "ab"}, "    ab|ab    |"},
        {"%@ %@", {3, 0.5}, "3 0.5"},
        {"one %@", {"used", "ignored"}, "one used"},
        {"plain", {}, "plain"},
    };
    for (const auto& c : cases) {
        FormatResult result = run(c.format, c.arguments);
        EXPECT_FALSE(result.error) << c.format << ": " << result.error.value_or("");
        EXPECT_EQ(result.text, c.expected) << c.format;
    }
}

TEST(StringFormatTest, LocaleChangesOnlyTheDecimalSeparator) {
    Locale german("de_DE");
    EXPECT_EQ(String::format("%.01f h", german, {0.5}), "0,5 h");
    // The locale adds no grouping, so this does not become 1.234.567.
    EXPECT_EQ(String::format("%d", german, {1234567}), "1234567");
    EXPECT_EQ(String::format("%e", german, {1.5}), "1,500000e+00");
    EXPECT_EQ(String::format("%.01f h", Locale("en_US"), {0.5}), "0.5 h");
    EXPECT_EQ(String::format("%.01f h", {0.5}), "0.5 h");
}

TEST(StringFormatTest, FaultyFormatsYieldTheirOwnTextWithAnError) {
    // Positions count from 1, so %0$@ is as wrong as a position past the last argument. Widths and
    // precisions taken from arguments with * are refused. Numeric conversions do not convert: %d
    // rejects 1.5 and %f rejects the integer 3. The explicit length 3 keeps the NUL byte inside
    // the last format, which a plain literal would cut off after "%".
    const std::vector<FormatCase> cases = {
        {"%n", {1}, ""},
        {"count%n%@", {"a"}, ""},
        {"%s", {5}, ""},
        {"%d", {"text"}, ""},
        {"%d", {1.5}, ""},
        {"%f", {3}, ""},
        {"%@ %@ %@", {"one", "two"}, ""},
        {"%3$@", {"one", "two"}, ""},
        {"%0$@", {"one"}, ""},
        {"%*d", {5, 5}, ""},
        {"%.*f", {2, 1.0}, ""},
        {"%", {}, ""},
        {"ends with %l", {1}, ""},
        {"%99999999999999999999d", {1}, ""},
        {"%.5000f", {1.0}, ""},
        {"%p %c %S %C %k", {1, 1, 1, 1, 1}, ""},
        {"%#@hours@", {1}, ""},  // a plural variable without its rules
        {"%#@", {1}, ""},
        {"%#@@", {1}, ""},
        {std::string("%\0d", 3), {1}, ""},
    };
    for (const auto& c : cases) {
        FormatResult result = run(c.format, c.arguments);
        EXPECT_TRUE(result.error) << c.format;
        EXPECT_EQ(result.text, c.format);
    }
    // Without the checked call the error is dropped, and the untouched format is the only sign of
    // it.
    EXPECT_EQ(String::format("%n", {1}), "%n");
}

// The variable is registered as "count" whatever the text says, so a text naming another variable
// refers to one without forms.
LocalizedFormat pluralFormat(std::string text, std::string language,
                             std::map<PluralCategory, std::string> forms) {
    LocalizedFormat format(std::move(text));
    format.language = std::move(language);
    format.variables["count"] = PluralVariable{"lld", std::move(forms)};
    return format;
}

TEST(StringFormatTest, PluralFormsFollowTheLanguageRules) {
    // Russian looks at the last digits: 21 ends in 1 but not in 11, so it is "one", while 11 is
    // "many". The sign is ignored, so -1 is also "one".
    auto russian = pluralFormat("%#@count@", "ru",
                                {{PluralCategory::one, "%lld час"},
                                 {PluralCategory::few, "%lld часа"},
                                 {PluralCategory::many, "%lld часов"},
                                 {PluralCategory::other, "%lld часа"}});
    auto english =
        pluralFormat("%#@count@", "en",
                     {{PluralCategory::one, "%lld hour"}, {PluralCategory::other, "%lld hours"}});
    const std::vector<std::pair<std::int64_t, std::string>> russianCases = {
        {0, "0 часов"},   {1, "1 час"},   {2, "2 часа"},   {4, "4 часа"},  {5, "5 часов"},
        {11, "11 часов"}, {21, "21 час"}, {22, "22 часа"}, {-1, "-1 час"}, {101, "101 час"}};
    for (const auto& [count, expected] : russianCases) {
        // The span only points at this local, which therefore has to stay alive through the call.
        const FormatArgument argument(count);
        EXPECT_EQ(String::format(russian, nullptr, std::span(&argument, 1)), expected) << count;
    }
    for (const auto& [count, expected] : std::vector<std::pair<std::int64_t, std::string>>{
             {0, "0 hours"}, {1, "1 hour"}, {2, "2 hours"}}) {
        const FormatArgument argument(count);
        EXPECT_EQ(String::format(english, nullptr, std::span(&argument, 1)), expected) << count;
    }
    // A fractional argument picks by its visible fraction: Russian 1.5 is "other".
    const FormatArgument fraction(1.5);
    // The chosen form's own %.1f prints the argument, although the variable is declared as lld.
    auto russianFraction = pluralFormat(
        "%#@count@", "ru", {{PluralCategory::one, "один"}, {PluralCategory::other, "%.1f"}});
    EXPECT_EQ(String::format(russianFraction, nullptr, std::span(&fraction, 1)), "1.5");
}

TEST(StringFormatTest, PluralFormsWithoutANumberKeepOtherArgumentsInPlace) {
    auto format =
        pluralFormat("%#@count@ left, %@", "en",
                     {{PluralCategory::one, "an hour"}, {PluralCategory::other, "%lld hours"}});
    // "an hour" prints no number, yet the plural still uses up the 1. Otherwise %@ would receive 1
    // instead of "hurry".
    const std::vector<FormatArgument> one = {1, "hurry"};
    const std::vector<FormatArgument> three = {3, "relax"};
    EXPECT_EQ(String::format(format, nullptr, one), "an hour left, hurry");
    EXPECT_EQ(String::format(format, nullptr, three), "3 hours left, relax");
}

TEST(StringFormatTest, FaultyPluralFormatsYieldTheirOwnText) {
    // Each fails at a different point: the category "other" needed for 2 has no form, the variable
    // is unknown, a form refers back to its own variable, or the chosen form holds a forbidden
    // conversion.
    auto noOther = pluralFormat("%#@count@", "en", {{PluralCategory::one, "%lld hour"}});
    auto unknownVariable = pluralFormat("%#@minutes@", "en", {{PluralCategory::other, "%lld"}});
    auto nested = pluralFormat("%#@count@", "en", {{PluralCategory::other, "%#@count@"}});
    auto badForm = pluralFormat("%#@count@", "en", {{PluralCategory::other, "%lld %n"}});
    const std::vector<FormatArgument> two = {2};
    const std::vector<FormatArgument> text = {"two"};
    const std::vector<FormatArgument> none = {};
    // The last two pairs supply bad arguments: text where a number has to pick the form, and none
    // at all. The form "x" prints nothing but still needs a number to be chosen.
    for (const auto& [format, arguments] :
         std::vector<std::pair<LocalizedFormat, std::vector<FormatArgument>>>{
             {noOther, two},
             {unknownVariable, two},
             {nested, two},
             {badForm, two},
             {noOther, text},
             {pluralFormat("%#@count@", "en", {{PluralCategory::other, "x"}}), none}}) {
        FormatResult result = String::formatChecked(format, nullptr, arguments);
        EXPECT_TRUE(result.error) << format.text;
        EXPECT_EQ(result.text, format.text);
    }
}

TEST(PluralRulesTest, CategoriesOfSomeLanguages) {
    auto polish = PluralRules::forLocale("pl_PL");
    // Polish 3 is "few", but 12 is "many" although it ends in 2, because the teens are excepted.
    EXPECT_EQ(polish->category(std::int64_t{1}), PluralCategory::one);
    EXPECT_EQ(polish->category(std::int64_t{3}), PluralCategory::few);
    EXPECT_EQ(polish->category(std::int64_t{12}), PluralCategory::many);
    // A double without a visible fraction counts like the integer, so 1.0 is "one" in English.
    EXPECT_EQ(PluralRules::forLocale("en-US")->category(1.0), PluralCategory::one);
    EXPECT_EQ(PluralRules::forLocale("en")->category(1.5), PluralCategory::other);
    EXPECT_EQ(PluralRules::forLocale("ja")->category(std::int64_t{1}), PluralCategory::other);
    // The count must keep all 64 bits. Cut to 32 bits it would be 705032704, which ends in 4 and
    // would come out as "few".
    EXPECT_EQ(PluralRules::forLocale("ru")->category(std::int64_t{5000000000}),
              PluralCategory::many);
    // No particular category is promised for an unusable name; the lookup must still yield rules,
    // and both lookups must agree.
    EXPECT_EQ(PluralRules::forLocale("not a locale!")->category(std::int64_t{1}),
              PluralRules::forLocale("not a locale!")->category(std::int64_t{1}));
    EXPECT_EQ(pluralCategoryFromName("few"), PluralCategory::few);
    EXPECT_EQ(pluralCategoryFromName("several"), std::nullopt);
    EXPECT_EQ(pluralCategoryName(PluralCategory::many), "many");
}

}  // namespace
}  // namespace platform
