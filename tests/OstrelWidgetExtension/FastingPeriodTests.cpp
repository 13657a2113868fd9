/*
 * Checks how hours of fasting map to stages, what each stage shows, and when an entry has a stage
 * at all. The first tests ask the stage type directly; the later ones go through a provider, which
 * takes the start of the fast from the stored record and measures the given date against it. The
 * last test covers the hour unit, which depends on the locale and not on a record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "OstrelWidgetExtension/FastingPeriod.h"
#include "WidgetTestSupport.h"

namespace ostrel::widget {
namespace {

using platform::Date;
using testing::number;
using testing::WidgetFixture;
using UnitsStyle = platform::DateComponentsFormatter::UnitsStyle;

TEST(FastingPeriodTest, StagesByHoursGiveASharedBoundToTheLaterStage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double hours;
        std::optional<FastingPeriod> period;
    } cases[] = {
        {0, FastingPeriod::period1},
        {4.4, FastingPeriod::period1},
        {4.5, FastingPeriod::period2},
        {7.5, FastingPeriod::period3},
        {12, FastingPeriod::period4},
        {12.5, FastingPeriod::period4},
        {13, FastingPeriod::period5},
        {24, FastingPeriod::period6},
        {36, FastingPeriod::period7},
        {48, FastingPeriod::period8},
        {56, FastingPeriod::period9},
        {72, FastingPeriod::period10},
        {96, FastingPeriod::period11},
        {100, FastingPeriod::period11},
        {120, FastingPeriod::period12},
        {168, FastingPeriod::period12},
        {-0.1, std::nullopt},
        {168.1, std::nullopt},
        {200, std::nullopt},
        {nan, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FastingPeriod::forHours(c.hours), c.period) << c.hours;
    }
}

TEST(FastingPeriodTest, PicturesTitlesAndShownHours) {
    ASSERT_EQ(FastingPeriod::allCases().size(), 12u);
    EXPECT_EQ(FastingPeriod::allCases().front(), FastingPeriod::period1);
    const struct {
        FastingPeriod period;
        const char* image;
        const char* hours;
        const char* titleKey;
    } cases[] = {
        {FastingPeriod::period1, "045hours", "0-4.5", "fasting.timeline.period.1.title"},
        {FastingPeriod::period2, "4575hours", "4.5-7.5", "fasting.timeline.period.2.title"},
        {FastingPeriod::period4, "1213hours", "12", "fasting.timeline.period.4.title"},
        {FastingPeriod::period9, "5672hours", "48-120", "fasting.timeline.period.9.title"},
        {FastingPeriod::period11, "96120hours", "96-168", "fasting.timeline.period.11.title"},
        {FastingPeriod::period12, "120168hours", "120-168", "fasting.timeline.period.12.title"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.period.imageName(), c.image);
        EXPECT_EQ(c.period.hoursText(), c.hours);
        EXPECT_EQ(c.period.titleKey(), c.titleKey);
    }
    // A whole number of hours is written without a fraction, so 120.0 gives "120" and not "120.0".
    EXPECT_EQ(FastingPeriod::formatHours(7.5), "7.5");
    EXPECT_EQ(FastingPeriod::formatHours(120.0), "120");
}

TEST(FastingPeriodTest, TheStageOfAnEntryComesFromAStoredFastOnly) {
    WidgetFixture fixture;
    const Date start = WidgetFixture::at(2024, 3, 1, 20);
    // The provider is made before a record is stored and used across all the changes below, so it
    // has to read the record at each call.
    auto provider = fixture.provider();
    // The type is passed as a JSON fragment with its leading comma, so that an empty string leaves
    // the field out altogether.
    auto storeType = [&](const std::string& type) {
        fixture.store("AppGroupCore",
                      "[1,[{\"periodStartDate\":" + number(start) + type +
                          R"(,"isManualPlan":false,"planTypeValue":4,"planControlModeValue":0}]])");
    };
    storeType(R"(,"periodType":0)");
    EXPECT_EQ(provider.periodForDate(start.addingTimeInterval(12 * 3600)), FastingPeriod::period4);
    EXPECT_EQ(provider.periodForDate(start.addingTimeInterval(100 * 3600)),
              FastingPeriod::period11);
    // 200 hours lie past the last stage, and a minute before the start gives negative hours;
    // neither is moved to the nearest stage.
    EXPECT_FALSE(provider.periodForDate(start.addingTimeInterval(200 * 3600)));
    EXPECT_FALSE(provider.periodForDate(start.addingTimeInterval(-60)));
    EXPECT_FALSE(provider.periodForDate(std::nullopt));
    for (const char* other : {R"(,"periodType":1)", R"(,"periodType":2)", ""}) {
        // One hour into a fast would be period1, so it is the type, or its absence, that takes the
        // stage away.
        storeType(other);
        EXPECT_FALSE(provider.periodForDate(start.addingTimeInterval(3600))) << other;
    }
}

TEST(FastingPeriodTest, TheHourUnitIsTheLabelAloneInEveryLanguage) {
    const struct {
        const char* locale;
        const char* brief;
    } cases[] = {
        {"en_US", "hr"},   {"fr_FR", "h"}, {"ru_RU", "ч"},
        {"de_DE", "Std."}, {"ar_EG", "س"},  // written with Arabic-Indic digits, none of which may
                                            // be left behind
    };
    for (const auto& c : cases) {
        WidgetFixture fixture("Europe/Paris", c.locale);
        const std::string unit = fixture.provider().hourUnitText(UnitsStyle::brief, 1);
        EXPECT_EQ(unit, c.brief) << c.locale;
    }
    WidgetFixture english;
    // The count decides between singular and plural, though the number itself is removed from the
    // text. The positional style writes digits without a unit, so nothing remains of it.
    EXPECT_EQ(english.provider().hourUnitText(UnitsStyle::full, 1), "hour");
    EXPECT_EQ(english.provider().hourUnitText(UnitsStyle::full, 5), "hours");
    EXPECT_EQ(english.provider().hourUnitText(UnitsStyle::positional, 1), "");
}

}  // namespace
}  // namespace ostrel::widget
