/*
 * Covers DateRange as a value that is stored as text, displayed, and turned into a span of past
 * days. Fixed ranges use one plain word in both directions, while a custom range writes its two
 * days with the current locale's month names, so its text depends on the environment in force.
 * Where a test needs another zone or language midway, it creates a further ScopedEnvironment,
 * which then takes over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DateTestSupport.h"
#include "OstrelKit/foundation/DateRange.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using Kind = DateRange::Kind;
using test::local;

TEST(DateRangeTest, PlainRawValuesBothWays) {
    const std::pair<Kind, const char*> cases[] = {
        {Kind::week, "week"},         {Kind::month, "month"}, {Kind::threeMonth, "threeMonth"},
        {Kind::sixMonth, "sixMonth"}, {Kind::year, "year"},   {Kind::max, "max"},
    };
    for (const auto& [kind, raw] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(DateRange(kind).rawValue(), raw);
        auto parsed = DateRange::fromRawValue(raw);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind(), kind);
    }
    // The match is exact in case and covers the whole text. A custom text must start with its
    // prefix and hold exactly two readable days with one hyphen between them; one day, three days
    // or other words give no range.
    for (const char* bad :
         {"Week", "", "weeks", "custom:", "custom:05/Mar/2024", "custom:a-b",
          "custom:01/Mar/2024-15/Mar/2024-20/Mar/2024", "xcustom:01/Mar/2024-15/Mar/2024"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateRange::fromRawValue(bad));
    }
}

TEST(DateRangeTest, CustomRangeRoundTripsInItsLocaleOnly) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "en_US");
    // Only the days are written, so 15:20 and 08:00 are lost and both ends come back as the starts
    // of their days.
    const auto range = DateRange::custom(local(2024, 3, 1, 15, 20), local(2024, 3, 15, 8));
    const std::string raw = range.rawValue();
    EXPECT_EQ(raw, "custom:01/Mar/2024-15/Mar/2024");
    auto parsed = DateRange::fromRawValue(raw);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind(), Kind::custom);
    EXPECT_EQ(parsed->startDate(), local(2024, 3, 1));
    EXPECT_EQ(parsed->endDate(), local(2024, 3, 15));
    // Every "custom:" is dropped before the split; the order of the days is not checked.
    EXPECT_TRUE(DateRange::fromRawValue("custom:15/Mar/2024-custom:01/Mar/2024"));

    {
        // 8 September 2024 begins at 01:00 in Santiago; the range still reads back.
        platform::testing::ScopedEnvironment chile("America/Santiago", "en_US");
        auto skipped = DateRange::fromRawValue("custom:08/Sep/2024-09/Sep/2024");
        ASSERT_TRUE(skipped);
        // The first start is 01:00 at GMT-3, thus 04:00 UTC; the second is an ordinary midnight,
        // 03:00 UTC, so the range's first day is 23 hours long.
        EXPECT_EQ(skipped->startDate().description(), "2024-09-08 04:00:00 +0000");
        EXPECT_EQ(skipped->endDate().description(), "2024-09-09 03:00:00 +0000");
    }

    platform::testing::ScopedEnvironment german("Europe/Berlin", "de_DE");
    EXPECT_EQ(DateRange::custom(local(2024, 3, 1), local(2024, 3, 15)).rawValue(),
              "custom:01/März/2024-15/März/2024");
    // raw still holds the English "Mar", while German writes "März", so a stored custom text stops
    // being readable once the language changes.
    EXPECT_FALSE(DateRange::fromRawValue(raw));
}

TEST(DateRangeTest, EqualityAndAllCases) {
    const auto all = DateRange::allCases();
    const std::vector<Kind> order = {Kind::week, Kind::month, Kind::threeMonth, Kind::sixMonth,
                                     Kind::year, Kind::max,   Kind::custom};
    ASSERT_EQ(all.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(all[i].kind(), order[i]) << i;
    // The custom entry in the list has no chosen days and spans all representable time instead.
    EXPECT_EQ(all.back().startDate(), platform::Date::distantPast());
    EXPECT_EQ(all.back().endDate(), platform::Date::distantFuture());
    // Equality looks at the kind alone: these two custom ranges have different days and are equal.
    // Where the days matter, compare startDate and endDate.
    EXPECT_EQ(DateRange::custom(platform::Date(5), platform::Date(9)), all.back());
    EXPECT_FALSE(DateRange(Kind::week) == DateRange(Kind::month));
}

TEST(DateRangeTest, DisplayText) {
    for (const char* language : {"en_US", "de_DE", "ja_JP"}) {
        SCOPED_TRACE(language);
        platform::testing::ScopedEnvironment env("UTC", language);
        const std::string custom =
            DateRange::custom(platform::Date(0), platform::Date(0)).displayText();
        // Something must stand before the dots, and the check also keeps size() - 3 below from
        // wrapping around on a shorter text.
        ASSERT_GT(custom.size(), 3u);
        EXPECT_EQ(custom.substr(custom.size() - 3), "...");
        EXPECT_FALSE(DateRange(Kind::week).displayText().empty());
    }
    platform::testing::ScopedEnvironment env("UTC", "en_US");
    EXPECT_EQ(DateRange(Kind::threeMonth).displayText(), "Past 3 Months");
    EXPECT_EQ(DateRange(Kind::max).displayText(), "Max");
    EXPECT_EQ(DateRange::custom(platform::Date(0), platform::Date(0)).displayText(), "Custom...");
}

TEST(DateRangeTest, DaysInPast) {
    platform::testing::ScopedEnvironment env("Europe/Berlin", "en_US");
    const platform::Date reference = local(2024, 3, 20, 15);
    EXPECT_EQ(DateRange(Kind::max).daysInPast(reference), DaysInPast::max());
    // Fixed ranges map to fixed counts, six months being 180 days, so the reference does not
    // matter to them.
    EXPECT_EQ(DateRange(Kind::sixMonth).daysInPast(reference), DaysInPast::specific(180));
    EXPECT_EQ(DateRange(Kind::week).daysInPast(platform::Date(0)), DaysInPast::specific(7));
    // The range holds how many days back its start and its end lie: from 20 March, the 10th is 10
    // and the 17th is 3. Times of day do not count, and an end later on the reference's own day,
    // as in the next check, gives 0.
    EXPECT_EQ(
        DateRange::custom(local(2024, 3, 10, 9), local(2024, 3, 17, 22)).daysInPast(reference),
        DaysInPast::range(10, 3));
    EXPECT_EQ(DateRange::custom(local(2024, 3, 10), local(2024, 3, 20, 23)).daysInPast(reference),
              DaysInPast::range(10, 0));
    // The autumn change lies inside: 25-hour day, one day more than the calendar's.
    const platform::Date november = local(2024, 11, 5, 12);
    // 20 October to 5 November is 16 calendar days, but 16 * 24 + 1 = 385 hours lie between the
    // midnights, which round up to 17. No change falls after 1 November, so the end stays at 4.
    EXPECT_EQ(DateRange::custom(local(2024, 10, 20), local(2024, 11, 1)).daysInPast(november),
              DaysInPast::range(17, 4));
}

}  // namespace
}  // namespace ostrel
