/*
 * Checks reading and writing of ISO 8601 instants against tables of cases. The reader turns text
 * into a Date or gives no value and a reason, and a format decides which spellings it takes. The
 * writer gives UTC text, or nothing when the year does not fit four digits or the date is not
 * finite. Its output goes back through the reader under the same format, which ties the two
 * together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Iso8601.h"

namespace platform {
namespace {

// The first flag lets a fraction of a second through, the second a numeric offset such as +01:30
// in place of Z.
constexpr Iso8601Format kStrict{false, true};
constexpr Iso8601Format kWithFraction{true, true};
constexpr Iso8601Format kZuluOnly{true, false};

// Date's own constructor counts from 2001, so Unix times have to be converted:
// since1970(978307200) equals Date(0).
Date since1970(double seconds) { return Date::fromTimeIntervalSince1970(seconds); }

TEST(Iso8601Test, ReadsRealInstantsInEveryAcceptedSpelling) {
    struct Case {
        const char* text;
        Iso8601Format format;
        Date expected;
    };
    // An offset is subtracted to reach UTC: 01:30 at +01:30 is 00:00Z, and 19:00 at -0500 is
    // midnight of the next day. Year 0000 exists and follows -0001, so the last day of -0001 lies
    // 86400 seconds before it. The long run of nines would round to 1.0 as a double; the expected
    // value is the largest double below 1, so the fraction does not spill into the next second.
    const std::vector<Case> cases{
        {"2001-01-01T00:00:00Z", kStrict, Date(0)},
        {"2001-01-01T01:30:00+01:30", kStrict, Date(0)},
        {"2000-12-31T19:00:00-0500", kStrict, Date(0)},
        {"2001-01-01T03:00:00+03", kStrict, Date(0)},
        {"2024-02-29T12:00:00Z", kStrict, since1970(1709208000)},
        {"1969-12-31T23:59:59Z", kStrict, since1970(-1)},
        {"0000-01-01T00:00:00Z", kStrict, since1970(-62167219200)},
        {"-0001-12-31T00:00:00Z", kStrict, since1970(-62167219200 - 86400)},
        {"2001-01-01T00:00:01.5Z", kZuluOnly, Date(1.5)},
        {"2001-01-01T00:00:00.123456789Z", kWithFraction, Date(0.123456789)},
        {"2001-01-01T00:00:00.99999999999999999999Z", kWithFraction,
         Date(std::nextafter(1.0, 0.0))},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(readIso8601(c.text, c.format, &reason), c.expected) << c.text << ": " << reason;
    }
}

TEST(Iso8601Test, RefusesWhatIsNotAnInstantAndSaysWhy) {
    struct Case {
        const char* text;
        Iso8601Format format;
        const char* reason;
    };
    // Fields take digits alone, so "-1" and "1e1", which a general number parser would accept, are
    // refused. In "12024-05-06" the year takes 1202 and the 4 stands where "-" is due. Second 60
    // is refused too, so leap seconds cannot be read.
    const std::vector<Case> cases{
        {"2024-02-31T10:00:00Z", kStrict, "2024-02 has no day 31"},
        {"2023-02-29T00:00:00Z", kStrict, "2023-02 has no day 29"},
        {"2024-13-01T00:00:00Z", kStrict, "there is no month 13"},
        {"2024-00-01T00:00:00Z", kStrict, "there is no month 0"},
        {"2024-05-00T00:00:00Z", kStrict, "2024-05 has no day 0"},
        {"2024-05-06T-1:-5:00Z", kStrict, "the hour must be 2 digits"},
        {"2024-05-06T10:00:1e1Z", kWithFraction, "the second must be 2 digits"},
        {" 2024-05-06T10:00:00Z", kStrict, "the year must be 4 digits"},
        {"2024-05-06T10:00:00Z ", kStrict, "unexpected text after the zone"},
        {"2024-05-06T24:00:00Z", kStrict, "beyond 23:59:59"},
        {"2024-05-06T23:59:60Z", kZuluOnly, "beyond 23:59:59"},
        {"2024-05-06 10:00:00Z", kStrict, "expected 'T' after the date"},
        {"2024-5-06T10:00:00Z", kStrict, "the month must be 2 digits"},
        {"+2024-05-06T10:00:00Z", kStrict, "the year must be 4 digits"},
        {"12024-05-06T10:00:00Z", kStrict, "expected '-' after the year"},
        {"2024-05-06T10:00:00", kStrict, "expected a zone"},
        {"2024-05-06T10:00:00.5Z", kStrict, "fraction of a second is not allowed"},
        {"2024-05-06T10:00:00.Z", kWithFraction, "needs digits"},
        {"2024-05-06T10:00:00+01:00", kZuluOnly, "expected 'Z'"},
        {"2024-05-06T10:00:00+24:00", kStrict, "beyond 23:59"},
        {"2024-05-06T10:00:00+01:", kStrict, "zone's minutes must be 2 digits"},
        {"2024-05-06", kStrict, "expected 'T'"},
        {"", kStrict, "the year must be 4 digits"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(readIso8601(c.text, c.format, &reason)) << c.text;
        // A part of the reason is enough, so its wording may grow around the phrase; a reason left
        // empty fails.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
    }
}

TEST(Iso8601Test, WritesUtcWithFourDigitYearsAndReadsItsOwnTextBack) {
    struct Case {
        Date date;
        bool fraction;
        const char* text;
    };
    // Without a fraction the time is cut down to the earlier second, also before 1970: -0.5 gives
    // 23:59:59, not 00:00:00. With one it is rounded to milliseconds, and the carry runs on:
    // 59.9996 becomes 60.000 and so 00:01:00. A fraction of zero is left out.
    const std::vector<Case> cases{
        {Date(0), false, "2001-01-01T00:00:00Z"},
        {Date(86400.5), false, "2001-01-02T00:00:00Z"},
        {Date(86400.5), true, "2001-01-02T00:00:00.500Z"},
        {Date(-0.0001), true, "2001-01-01T00:00:00Z"},  // rounds up to the next whole second
        {Date(59.9996), true, "2001-01-01T00:01:00Z"},
        {since1970(-0.5), false, "1969-12-31T23:59:59Z"},
        {since1970(-62167219200), false, "0000-01-01T00:00:00Z"},
        {since1970(-62167219200 - 86400), false, "-0001-12-31T00:00:00Z"},
        {since1970(-62009366400), false, "0005-01-01T00:00:00Z"},
        {Date(3723.005), true, "2001-01-01T01:02:03.005Z"},
        {Date::distantFuture(), false, "4001-01-01T00:00:00Z"},
        {since1970(253402300799), false, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        const Iso8601Format format{c.fraction, true};
        const auto text = writeIso8601(c.date, format);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
        const auto back = readIso8601(*text, format);
        ASSERT_TRUE(back) << c.text;
        // Rounding to milliseconds moves a date by at most half of one, cutting to a second by
        // less than a second.
        EXPECT_LE(std::abs(back->timeIntervalSince(c.date)), c.fraction ? 0.0005 : 1.0) << c.text;
    }
    // The first is one second past the last that fits, the second lies some 12,000 years before
    // 1970, and the others have no calendar date.
    for (Date beyond : {since1970(253402300800), since1970(-3.9e11),
                        Date(std::numeric_limits<double>::infinity()), Date(std::nan(""))})
        EXPECT_FALSE(writeIso8601(beyond)) << beyond.timeIntervalSinceReferenceDate();
}

}  // namespace
}  // namespace platform
