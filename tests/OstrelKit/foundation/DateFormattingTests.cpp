/*
 * Pins the texts that DateFormatting writes and reads back, each test under a fixed time zone and
 * locale so that the machine's own settings play no part. The cases go from styled dates with the
 * year kept or removed, through times of day, to a day and time pair that must parse to the date
 * it was written from, and end with fixed patterns. Expected dates come from local(), which reads
 * the current calendar, so a ScopedEnvironment has to exist before a date is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DateTestSupport.h"
#include "OstrelKit/foundation/DateFormatting.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using IncludeYear = DateFormatting::IncludeYear;
using Style = platform::DateFormatter::Style;
using platform::Locale;
using test::local;

// The long date of 5 March in each language, as the year rules treat it.
TEST(DateFormattingTest, DateStringRemovesTheYearByLanguage) {
    struct Case {
        const char* locale;
        std::string thisYearDefault, thisYearAlways, otherYearDefault, otherYearNever;
    };
    const Case cases[] = {
        {"en_US", "March 5", "March 5, 2024", "March 5, 2023", "March 5"},
        {"de_DE", "5. März", "5. März 2024", "5. März 2023", "5. März"},
        {"es_ES", "5 de marzo", "5 de marzo de 2024", "5 de marzo de 2023", "5 de marzo"},
        {"ja_JP", "3月5日", "2024年3月5日", "2023年3月5日", "3月5日"},
        // " г." goes with every case but always, also where the year stays.
        {"ru_RU", "5 марта", "5 марта 2024\u202Fг.", "5 марта 2023", "5 марта"},
    };
    platform::testing::ScopedEnvironment env("Europe/Berlin", "en_US");
    // The default year rule depends on today: with the clock in June 2024, the 2024 date loses its
    // year and the 2023 date keeps it. The clock comes after the environment because local()
    // resolves noon in the zone set there.
    platform::testing::FakeClock clock(local(2024, 6, 1, 12));
    const platform::Date thisYear = local(2024, 3, 5, 10);
    const platform::Date otherYear = local(2023, 3, 5, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const Locale locale(c.locale);
        EXPECT_EQ(DateFormatting::dateString(thisYear, Style::long_, IncludeYear::default_, locale),
                  c.thisYearDefault);
        EXPECT_EQ(DateFormatting::dateString(thisYear, Style::long_, IncludeYear::always, locale),
                  c.thisYearAlways);
        EXPECT_EQ(
            DateFormatting::dateString(otherYear, Style::long_, IncludeYear::default_, locale),
            c.otherYearDefault);
        EXPECT_EQ(DateFormatting::dateString(otherYear, Style::long_, IncludeYear::never, locale),
                  c.otherYearNever);
    }
    // The year text comes from the default locale: other digits leave the year in place.
    EXPECT_EQ(
        DateFormatting::dateString(thisYear, Style::long_, IncludeYear::never, Locale("ar_EG")),
        DateFormatting::dateString(thisYear, Style::long_, IncludeYear::always, Locale("ar_EG")));
}

TEST(DateFormattingTest, TimeStringIsLowerCaseWithNoBreakSpaces) {
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    const platform::Date evening = local(2024, 3, 5, 17, 0);
    // Without a locale the environment's is used, en_US here, hence the 12-hour text.
    EXPECT_EQ(DateFormatting::timeString(evening, std::nullopt), "5:00\u00A0pm");
    EXPECT_EQ(DateFormatting::timeString(evening, Locale("de_DE")), "17:00");
    for (const char* locale : {"en_US", "en_GB", "fr_FR", "ko_KR", "es_MX"}) {
        SCOPED_TRACE(locale);
        const std::string text = DateFormatting::timeString(evening, Locale(locale));
        // Neither a plain space nor the narrow no-break space may survive, whichever of them the
        // locale's own pattern puts beside the day period.
        EXPECT_EQ(text.find(' '), std::string::npos);
        EXPECT_EQ(text.find("\u202F"), std::string::npos);
    }
}

// The export writes the day without its comma and the time lower-cased; the import reads both.
TEST(DateFormattingTest, DayAndTimeTextsReadBack) {
    // The environment is German while the texts are English, so a call that ignored its locale
    // argument would fail here.
    platform::testing::ScopedEnvironment env("America/New_York", "de_DE");
    const Locale english("en-US");
    // New York's clocks go forward on this day, which gives the gap used below. The time has whole
    // minutes because the time text carries no seconds to read back.
    const platform::Date start = local(2024, 3, 10, 22, 30);
    std::string day = DateFormatting::dateString(start, Style::long_, IncludeYear::always, english);
    day.erase(std::remove(day.begin(), day.end(), ','), day.end());
    EXPECT_EQ(day, "March 10 2024");
    const std::string time = DateFormatting::timeString(start, english);
    EXPECT_EQ(time, "10:30\u00A0pm");
    EXPECT_EQ(DateFormatting::date(day, time, english), start);
    EXPECT_EQ(DateFormatting::date("March 10, 2024", english), local(2024, 3, 10));
    // 02:30 does not exist that day: past the gap.
    EXPECT_EQ(DateFormatting::date(day, "2:30 am", english), local(2024, 3, 10, 3, 30));
    // Text that cannot be read gives no date at all, not a partial or rolled-over one: 32 March
    // does not become 1 April.
    EXPECT_FALSE(DateFormatting::date(day, "half past ten", english));
    EXPECT_FALSE(DateFormatting::date("March 32 2024", time, english));
    EXPECT_FALSE(DateFormatting::date(day, time, std::nullopt));  // German formats do not read it
}

TEST(DateFormattingTest, FixedFormats) {
    platform::testing::ScopedEnvironment env("Asia/Tokyo", "en_US");
    const platform::Date date = local(2024, 2, 29, 7, 5);
    EXPECT_EQ(DateFormatting::stringWithFormat(date, "HH:mm"), "07:05");
    EXPECT_EQ(DateFormatting::formatter("MMM d y").string(date), "Feb 29 2024");
    EXPECT_EQ(DateFormatting::dateWithFormat("2024-02-29 07:05", "yyyy-MM-dd HH:mm"), date);
    // 2023 has no 29 February, so the pattern that reads the leap day of 2024 gives no date here.
    EXPECT_FALSE(DateFormatting::dateWithFormat("2023-02-29 07:05", "yyyy-MM-dd HH:mm"));
}

}  // namespace
}  // namespace ostrel
