/*
 * Checks what a locale identifier says about language and measurement system, and that the current
 * locale is read anew when the environment changes.
 */
#include <gtest/gtest.h>

#include "platform/i18n/Locale.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

TEST(LocaleTest, LanguageAndMeasurementSystem) {
    struct Case {
        const char* identifier;
        std::optional<std::string> language;
        bool metric;
    };
    // en_US and en_GB share a language but differ in system, so the region has to decide.
    for (const auto& c :
         {Case{"en_US", "en", false}, Case{"en_GB", "en", true}, Case{"de_DE", "de", true},
          Case{"ru_RU", "ru", true}, Case{"es-MX", "es", true}}) {
        const Locale locale(c.identifier);
        EXPECT_EQ(locale.languageCode(), c.language) << c.identifier;
        EXPECT_EQ(locale.usesMetricSystem(), c.metric) << c.identifier;
    }
}

TEST(LocaleTest, CurrentFollowsTheEnvironment) {
    testing::ScopedEnvironment env{"UTC", "de_DE.UTF-8"};
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
    // LC_ALL is cleared first because it would take precedence over LANG.
    env.set("LC_ALL", std::nullopt);
    env.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(Locale::current().identifier(), "en_US");
    EXPECT_FALSE(Locale::current().usesMetricSystem());
}

}  // namespace
}  // namespace platform
