/*
 * Pins the exact text that date and number formatters write, and the texts the date formatter
 * reads back or refuses. Each test first fixes zone and locale with a ScopedEnvironment, because
 * the helpers build their dates and formatters from whatever is current when they are called.
 * Expected dates come from the calendar in that same zone, or are spelled out as UTC descriptions
 * where a clock change makes the wall time ambiguous or absent. The parsing tests cover both
 * sides: loosely typed variants must read, while impossible or incomplete texts must give no date.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/NumberFormatter.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

using Style = DateFormatter::Style;

// Resolves the wall time in the current zone, so call it only after the test's ScopedEnvironment
// exists. A date the calendar cannot form makes value() throw, which fails the test instead of
// yielding a wrong expectation.
Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return Calendar::current().date(c).value();
}

// Builds a new formatter per call, so no style or locale carries over from an earlier expectation.
// A null locale leaves the formatter on its default, which these tests steer through the
// environment.
std::string format(Date date, Style dateStyle, Style timeStyle, const char* locale = nullptr) {
    DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    if (locale != nullptr) formatter.setLocale(Locale(locale));
    return formatter.string(date);
}

std::optional<Date> parse(const std::string& text, Style dateStyle, Style timeStyle,
                          const char* locale = nullptr) {
    DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    if (locale != nullptr) formatter.setLocale(Locale(locale));
    return formatter.date(text);
}

// Two arguments choose this overload, since the style-based one needs at least three. The pattern
// takes the place of both styles.
std::optional<Date> parse(const std::string& text, const char* pattern) {
    DateFormatter formatter;
    formatter.setDateFormat(pattern);
    return formatter.date(text);
}

TEST(LocaleTest, ComesFromTheEnvironment) {
    {
        // The encoding suffix ".UTF-8" has to be dropped from the identifier. The braces end this
        // environment before the next one begins.
        testing::ScopedEnvironment env("UTC", "de_DE.UTF-8");
        EXPECT_EQ(Locale::current().identifier(), "de_DE");
        EXPECT_EQ(Locale::current().languageCode(), "de");
        EXPECT_EQ(Locale::current().regionCode(), "DE");
    }
    {
        testing::ScopedEnvironment env("UTC", "C");
        EXPECT_EQ(Locale::current().identifier(), "en_US_POSIX");
    }
    testing::ScopedEnvironment env("UTC", "ja_JP");
    // With LC_ALL gone the locale must still come out as ja_JP, so it has to be found in another
    // variable.
    env.set("LC_ALL", std::nullopt);
    EXPECT_EQ(Locale::current().identifier(), "ja_JP");
    // A hyphenated identifier is normalised to the underscore form, and an empty one has no
    // language code at all.
    EXPECT_EQ(Locale("en-US").identifier(), "en_US");
    EXPECT_FALSE(Locale("").languageCode());
}

TEST(DateFormatterTest, StylesAndFormatsInSeveralLocales) {
    testing::ScopedEnvironment env("Europe/Berlin", "en_US");
    const Date date = local(2024, 3, 5, 21, 7, 9);
    EXPECT_EQ(format(date, Style::long_, Style::none), "March 5, 2024");
    EXPECT_EQ(format(date, Style::long_, Style::none, "de_DE"), "5. März 2024");
    EXPECT_EQ(format(date, Style::long_, Style::none, "es_ES"), "5 de marzo de 2024");
    EXPECT_EQ(format(date, Style::long_, Style::none, "ja_JP"), "2024年3月5日");
    EXPECT_EQ(format(date, Style::long_, Style::none, "ru_RU"), "5 марта 2024\u202Fг.");
    // The separator before PM is U+202F, a narrow no-break space, so an expectation typed with a
    // plain space would not match.
    EXPECT_EQ(format(date, Style::none, Style::short_), "9:07\u202FPM");
    EXPECT_EQ(format(date, Style::short_, Style::medium, "en-US"), "3/5/24, 9:07:09\u202FPM");
    EXPECT_EQ(format(date, Style::none, Style::short_, "de_DE"), "21:07");
    // With both styles off there is nothing to write, and the result is empty text, not a fallback
    // format.
    EXPECT_EQ(format(date, Style::none, Style::none), "");
    DateFormatter fixed;
    fixed.setDateFormat("dd/MMM/yyyy HH:mm:ss");
    EXPECT_EQ(fixed.string(date), "05/Mar/2024 21:07:09");
    EXPECT_EQ(fixed.dateFormat(), "dd/MMM/yyyy HH:mm:ss");
    fixed.setDateStyle(Style::short_);  // a style replaces the fixed format
    EXPECT_EQ(fixed.dateFormat(), "M/d/yy");
    // 21:07 in Berlin is 20:07 UTC and 05:07 on the next day in Tokyo, so the same instant now
    // prints as March 6.
    fixed.setTimeZone(*TimeZone::named("Asia/Tokyo"));
    EXPECT_EQ(fixed.string(date), "3/6/24");
}

// Everything the formatters write, and the forms the system makes of it, reads back.
TEST(DateFormatterTest, ParsingReadsWhatTheSystemWrites) {
    testing::ScopedEnvironment env("America/New_York", "en_US");
    const Date day = local(2024, 3, 5);
    // A text with only a time reads as that time on 1 January 1970 in the current zone.
    const Date evening = local(1970, 1, 1, 21, 30);
    struct Case {
        std::string text;
        Style dateStyle, timeStyle;
        Date expected;
    };
    const Case cases[] = {
        {"March 5, 2024", Style::long_, Style::none, day},
        {"March 5 2024", Style::long_, Style::none, day},  // commas removed
        {"march 5, 2024", Style::long_, Style::none, day},
        {" March 5, 2024 ", Style::long_, Style::none, day},
        {"9:30\u202FPM", Style::none, Style::short_, evening},
        {"9:30 PM", Style::none, Style::short_, evening},
        {"9:30\u00A0pm", Style::none, Style::short_, evening},  // the lower-cased time texts
        {"9:30pm", Style::none, Style::short_, evening},
        {"3/5/24, 9:30:00\u202FPM", Style::short_, Style::medium, local(2024, 3, 5, 21, 30)},
        {"3/5/24,  9:30:00 PM", Style::short_, Style::medium,
         local(2024, 3, 5, 21, 30)},  // doubled space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse(c.text, c.dateStyle, c.timeStyle);
        ASSERT_TRUE(parsed);
        // Descriptions give the instant in UTC, so a mismatch shows both moments in the failure
        // message.
        EXPECT_EQ(parsed->description(), c.expected.description());
    }
    // Single digits satisfy the two-letter fields MM and dd when reading, although writing pads
    // them.
    EXPECT_EQ(parse("1/2/2000", "MM/dd/yyyy"), local(2000, 1, 2));
    EXPECT_EQ(parse("05/Mar/2024", "dd/MMM/yyyy"), day);
    EXPECT_EQ(parse("5. März 2024", Style::long_, Style::none, "de_DE"), day);
    // A repeated wall time reads as its first occurrence.
    EXPECT_EQ(parse("2024-11-03 01:30", "yyyy-MM-dd HH:mm")->description(),
              "2024-11-03 05:30:00 +0000");
}

// A day whose midnight the clock skips is still a day: its text reads as its first moment.
TEST(DateFormatterTest, ParsingADayWhoseMidnightIsSkipped) {
    struct Case {
        const char* zone;
        const char* longText;
        const char* fixedText;
        const char* firstMoment;
    };
    // Havana jumps from 00:00 to 01:00 on this day. Its first moment, 01:00 at UTC-4, is 05:00
    // UTC. Santiago does the same at UTC-3, which gives 04:00 UTC.
    const Case cases[] = {
        {"America/Havana", "March 10, 2024", "10/Mar/2024", "2024-03-10 05:00:00 +0000"},
        {"America/Santiago", "September 8, 2024", "08/Sep/2024", "2024-09-08 04:00:00 +0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        testing::ScopedEnvironment env(c.zone, "en_US");
        auto day = parse(c.longText, Style::long_, Style::none);
        ASSERT_TRUE(day);
        EXPECT_EQ(day->description(), c.firstMoment);
        auto fixed = parse(c.fixedText, "dd/MMM/yyyy");
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->description(), c.firstMoment);
        // Accepting a skipped midnight must not loosen the rest: day 32 may not roll over into
        // April.
        EXPECT_FALSE(parse("32/Mar/2024", "dd/MMM/yyyy"));
    }
    // A time inside the gap is not one the formatters write.
    testing::ScopedEnvironment env("America/New_York", "en_US");
    // New York goes from 02:00 straight to 03:00 here. Unlike a bare day, this text names the
    // missing time itself, so it is refused instead of moved.
    EXPECT_FALSE(parse("2024-03-10 02:30", "yyyy-MM-dd HH:mm"));
}

TEST(DateFormatterTest, ParsingRefusesWhatIsNotADate) {
    testing::ScopedEnvironment env("America/New_York", "en_US");
    // The whole text has to match: trailing words spoil a good date, and 02/30 is not carried into
    // March. Month names must belong to the current locale, so the German "Mär" fails under en_US.
    // An empty pattern accepts no text.
    const std::pair<std::string, const char*> patterns[] = {
        {"", "MM/dd/yyyy"},
        {"   ", "MM/dd/yyyy"},
        {"hello", "MM/dd/yyyy"},
        {"13/01/2000", "MM/dd/yyyy"},
        {"02/30/2001", "MM/dd/yyyy"},
        {"1/2/2000 and more", "MM/dd/yyyy"},
        {"25:00", "HH:mm"},
        {"32/Mar/2024", "dd/MMM/yyyy"},
        {"05/Mär/2024", "dd/MMM/yyyy"},
        {"anything", ""},
    };
    for (const auto& [text, pattern] : patterns) {
        SCOPED_TRACE(text + " / " + pattern);
        EXPECT_FALSE(parse(text, pattern));
    }
    // The long style wants month, day and year, in the locale's order and with the month spelled
    // correctly.
    for (const char* text : {"March 32, 2024", "Marchh 5, 2024", "March 5", "5 March", "2024"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(text, Style::long_, Style::none));
    }
    // An hour of 13 has no place on a 12-hour clock, even next to PM.
    EXPECT_FALSE(parse("13:30 PM", Style::none, Style::short_));
    EXPECT_FALSE(parse("9:61 PM", Style::none, Style::short_));
}

TEST(NumberFormatterTest, FractionDigitsAndLocale) {
    testing::ScopedEnvironment env("UTC", "de_DE");
    NumberFormatter formatter;
    formatter.numberStyle = NumberFormatter::Style::decimal;
    formatter.maximumFractionDigits = 1;
    EXPECT_EQ(formatter.string(1.5), "1,5");
    // The maximum is not a minimum, so a whole number gets no fraction.
    EXPECT_EQ(formatter.string(2.0), "2");
    // 12345.25 lies exactly halfway between two tenths and goes to the even digit, 2; rounding
    // halves up would give 3. The 0.25 below shows the same.
    EXPECT_EQ(formatter.string(12345.25), "12.345,2");
    formatter.setLocale(Locale("en_US"));
    EXPECT_EQ(formatter.string(0.25), "0.2");
    // NaN has no text, so the optional result is empty.
    EXPECT_FALSE(formatter.string(std::nan("")));
}

}  // namespace
}  // namespace platform
