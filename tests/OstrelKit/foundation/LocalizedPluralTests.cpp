/*
 * Checks that LocalizedPlural chooses the plural form for a count in the current locale and writes
 * the count into it, for integers and for fractions. Locales can change freely between integer
 * cases. The fractional cases that run in the main process all stay with en_US, and a new one
 * there has to do the same, because their number formatter outlives a ScopedEnvironment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "OstrelKit/foundation/LocalizedPlural.h"
#include "platform/core/DataFolder.h"
#include "platform/i18n/Bundle.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

constexpr const char* kHours = "hours.pluralized";

TEST(LocalizedPluralTest, IntegerCountsTakeTheLanguagesForms) {
    struct Case {
        const char* locale;
        std::int64_t count;
        const char* expected;
    };
    // Russian goes by the last digits: 21 takes the form of 1, while 3 and 5 take two further
    // forms. English uses the plural for 0 and for -3. For de_DE this key shows the English text.
    for (const auto& c : std::vector<Case>{{"en_US", 1, "1 hour"},
                                           {"en_US", 0, "0 hours"},
                                           {"en_US", -3, "-3 hours"},
                                           {"ru_RU", 1, "1 час"},
                                           {"ru_RU", 3, "3 часа"},
                                           {"ru_RU", 5, "5 часов"},
                                           {"ru_RU", 21, "21 час"},
                                           {"de_DE", 2, "2 hours"}}) {
        platform::testing::ScopedEnvironment environment("UTC", c.locale);
        EXPECT_EQ(LocalizedPlural(kHours, c.count, ""), c.expected) << c.locale << " " << c.count;
    }
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    EXPECT_EQ(LocalizedPlural("count.pluralized", 3, ""), "3 eating windows");
    // A key without a translation comes back unchanged as the text.
    EXPECT_EQ(LocalizedPlural("no.such.key", 3, ""), "no.such.key");
}

TEST(LocalizedPluralTest, FractionalCountsTakeTheFormOfTheCountRoundedUp) {
    struct Case {
        const char* locale;
        double count;
        const char* expected;
    };
    // 0.5 rounds up to 1 and takes the singular, 2.5 rounds up to 3 and takes the plural; the
    // number shown is not rounded. Whole values appear without a decimal part, and NaN counts as
    // 0.
    for (const auto& c :
         std::vector<Case>{{"en_US", 0.5, "0.5 hour"},
                           {"en_US", 1.0, "1 hour"},
                           {"en_US", 2.5, "2.5 hours"},
                           {"en_US", 16.0, "16 hours"},
                           {"en_US", 0.0, "0 hours"},
                           {"en_US", std::numeric_limits<double>::quiet_NaN(), "0 hours"}}) {
        platform::testing::ScopedEnvironment environment("UTC", c.locale);
        EXPECT_EQ(LocalizedPlural(kHours, c.count, ""), c.expected) << c.locale << " " << c.count;
    }
}

// The number formatter of fractional counts keeps the locale of its first use, so each
// locale with a decimal comma runs in a fresh process of its own.
TEST(LocalizedPluralDeathTest, DecimalCommaLocalesWriteAComma) {
    // This style runs the test binary anew for each child. A plain fork would inherit a formatter
    // that an earlier test had already created with en_US.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* locale;
        double count;
        const char* expected;
    };
    // The form again follows the count rounded up: 2.5 becomes 3 and gives "часа", 4.5 becomes 5
    // and gives "часов".
    for (const auto& c : std::vector<Case>{
             {"de_DE", 0.5, "0,5 hour"}, {"ru_RU", 2.5, "2,5 часа"}, {"ru_RU", 4.5, "4,5 часов"}}) {
        // The comparison happens in the child, so its result travels back as the exit code; the
        // text goes to stderr to be seen on a failure.
        EXPECT_EXIT(
            {
                platform::testing::ScopedEnvironment environment("UTC", c.locale);
                std::string text = LocalizedPlural(kHours, c.count, "");
                std::fprintf(stderr, "%s", text.c_str());
                std::exit(text == c.expected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.locale << " " << c.count;
    }
}

TEST(LocalizedPluralTest, ExtremeCountsSaturateInsteadOfOverflowing) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    // Infinity and -1e300 do not fit an std::int64_t, and converting them directly would be
    // undefined, so only a non-empty text is asked for. The largest integer must appear digit by
    // digit, which a detour through double would not give.
    EXPECT_FALSE(LocalizedPlural(kHours, std::numeric_limits<double>::infinity(), "").empty());
    EXPECT_FALSE(LocalizedPlural(kHours, -1e300, "").empty());
    EXPECT_EQ(LocalizedPlural(kHours, std::numeric_limits<std::int64_t>::max(), ""),
              "9223372036854775807 hours");
}

TEST(LocalizedPluralTest, AnyThreadMayAsk) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock, and the vector is not
    // resized while the threads run.
    std::vector<int> wrong(8, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        // t is captured by value because the loop changes it while the threads run; wrong outlives
        // them thanks to the joins below.
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 50; ++i) {
                // Fractional and integer counts alternate, so both paths are in use by several
                // threads at once.
                if (LocalizedPlural(kHours, 2.5, "") != "2.5 hours") ++wrong[t];
                if (LocalizedPlural(kHours, std::int64_t{1}, "") != "1 hour") ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int count : wrong) EXPECT_EQ(count, 0);
}

TEST(LocalizedPluralTest, ZeroPointZeroInATranslationShowsTheCount) {
    platform::testing::ScopedEnvironment environment("UTC", "en_US");
    platform::testing::ScopedDataHome folder;
    std::filesystem::create_directories(folder.path() / "en.lproj");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the lookup below reads it.
    std::ofstream(folder.path() / "en.lproj" / "Localizable.strings")
        << "\"legacy.pluralized\" = \"0.0 of %lld, again 0.0\";\n";
    // Points the resource lookup at the folder just filled, which has to happen before the key is
    // first asked for.
    environment.set(platform::appNames().resourcesVariable, folder.path().string());
    // The count replaces not only %lld but also each literal "0.0", so 7 appears three times; the
    // next check shows that the sign is kept.
    EXPECT_EQ(LocalizedPlural("legacy.pluralized", 7, ""), "7 of 7, again 7");
    EXPECT_EQ(LocalizedPlural("legacy.pluralized", -2, ""), "-2 of -2, again -2");
}

}  // namespace
}  // namespace ostrel
