/*
 * Pins down the value types behind the weight stores: how a logged weight is compared, ordered and
 * written as JSON, how a source is recognised as this app, and which dates a span of past days
 * covers. Equality and ordering use different parts of a weight, and neither looks at the number,
 * so the tests check the number on its own where it matters. The date cases run under a set time
 * zone and a set reference moment, which keeps them independent of the machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/DaysInPast.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/testing/ScopedEnvironment.h"
#include "tests/OstrelKit/foundation/DateTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;

const DataSource kHealth{"Health", "com.example.health"};

// Two weights are equal when date, source name and bundle identifier agree, even if 70 became
// 154.3. The texts are compared exactly, so a trailing space or a capital letter makes a different
// source, and a quarter of a second makes a different date.
TEST(LoggedWeightTest, EqualByDateAndSourceNeverByNumber) {
    const Date when(700000000.5);
    struct Case {
        const char* name;
        LoggedWeight other;
        bool equal;
    };
    Case cases[] = {
        {"another number", {when, 154.3, kHealth}, true},
        {"another instant", {Date(700000000.25), 70, kHealth}, false},
        {"bundle identifier in other case", {when, 70, {"Health", "com.example.Health"}}, false},
        {"another name", {when, 70, {"Health ", "com.example.health"}}, false},
    };
    const LoggedWeight base(when, 70.0, kHealth);
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.name;
    }
    // Canonically equivalent texts are the same text.
    EXPECT_EQ(LoggedWeight(when, 1, {"Caf\u00E9", "a.b"}),
              LoggedWeight(when, 2, {"Cafe\u0301", "a.b"}));
    // The pair above varies the name; this one varies the bundle identifier, so both fields must
    // compare by canonical equivalence.
    EXPECT_EQ(LoggedWeight(when, 1, {"x", "app.\u00C5"}),
              LoggedWeight(when, 2, {"x", "app.A\u030A"}));
}

// Two weights on one date with different sources are neither less nor greater, yet they are not
// equal under ==. Sorting therefore leaves their relative order open, and == must not be derived
// from the ordering.
TEST(LoggedWeightTest, OrdersByDateAlone) {
    const LoggedWeight early(Date(10), 90, kHealth), late(Date(20), 50, {"A", "a"}),
        same(Date(10), 10, {"B", "b"});
    EXPECT_TRUE(early < late);
    EXPECT_TRUE(late > early);
    EXPECT_FALSE(early < same);
    EXPECT_FALSE(same < early);
    EXPECT_TRUE(early <= same && early >= same);
    EXPECT_FALSE(late <= early);
}

TEST(LoggedWeightTest, CodesAsKeyedObjectWithReferenceDateSeconds) {
    const LoggedWeight weight(Date(725000000.25), 72.5, {"Scale \"Pro\"", "com.example.scale"});
    const auto json = platform::JSONEncoder().encode(weight);
    // The whole text is compared, so key order, number format and quote escaping are part of what
    // is fixed here.
    EXPECT_EQ(
        json.stringView(),
        R"({"date":725000000.25,"weight":72.5,"source":{"name":"Scale \"Pro\"","bundleIdentifier":"com.example.scale"}})");
    const auto decoded = platform::JSONDecoder().decode<std::shared_ptr<LoggedWeight>>(json);
    EXPECT_EQ(*decoded, weight);
    // Checked apart from the line above, because == would accept any number.
    EXPECT_EQ(decoded->weight(), 72.5);

    // The moving average is neither written nor compared.
    const LoggedWeightWithMovingAverage averaged(Date(725000000.25), 72.5, weight.source(), 71.0);
    EXPECT_EQ(platform::JSONEncoder().encode(averaged).stringView(), json.stringView());
    EXPECT_EQ(averaged, weight);

    // In turn: no date, a weight given as text, a source without its bundle identifier, and a null
    // source. Each must throw rather than fall back to a default.
    const char* broken[] = {
        R"({"weight":72.5,"source":{"name":"a","bundleIdentifier":"b"}})",
        R"({"date":1,"weight":"72.5","source":{"name":"a","bundleIdentifier":"b"}})",
        R"({"date":1,"weight":72.5,"source":{"name":"a"}})",
        R"({"date":1,"weight":72.5,"source":null})",
    };
    for (const char* text : broken) {
        EXPECT_THROW(platform::JSONDecoder().decode<std::shared_ptr<LoggedWeight>>(
                         platform::Data::fromString(text)),
                     platform::DecodingError)
            << text;
    }
    // Other keys are ignored.
    EXPECT_NO_THROW(
        platform::JSONDecoder().decode<std::shared_ptr<LoggedWeight>>(platform::Data::fromString(
            R"({"date":1,"weight":2,"extra":[],"source":{"name":"a","bundleIdentifier":"b","x":0}})")));
}

// The decode must end the process, so it runs in a child process and its error output is matched
// against the pattern. The parentheses are escaped because the pattern is a regular expression,
// and the line number in it is part of the expected message.
TEST(LoggedWeightDeathTest, MovingAverageIsNeverDecoded) {
    EXPECT_DEATH(platform::JSONDecoder().decode<std::shared_ptr<LoggedWeightWithMovingAverage>>(
                     platform::Data::fromString(
                         R"({"date":1,"weight":2,"source":{"name":"a","bundleIdentifier":"b"}})")),
                 "init\\(from:\\) has not been implemented.*WeightManager, line 60");
}

// Recognition goes by the bundle identifier, ignoring letter case, whatever the name says. It is
// looser than ==, which keeps differently cased identifiers apart. A longer identifier that merely
// starts with the app's, or an empty one, does not count.
TEST(DataSourceTest, CurrentAppInAnyLetterCase) {
    EXPECT_TRUE((DataSource{"x", "app.ostrel"}).isCurrentApp());
    EXPECT_TRUE((DataSource{"x", "APP.Ostrel"}).isCurrentApp());
    EXPECT_TRUE(DataSource::currentApp().isCurrentApp());
    EXPECT_EQ(DataSource::currentApp().name, "Ostrel");
    EXPECT_EQ(DataSource::currentApp().bundleIdentifier, kBundleIdentifierCapitalized);
    EXPECT_FALSE((DataSource{"Ostrel", "app.ostrel.widget"}).isCurrentApp());
    EXPECT_FALSE((DataSource{"Ostrel", ""}).isCurrentApp());
}

TEST(DaysInPastTest, RangesFromMidnightsIncludingBothEnds) {
    // Set before the first local date is built, so the midnights below are London's.
    platform::testing::ScopedEnvironment environment("Europe/London", "en_GB");
    // Mid-afternoon on purpose: a span counted from this moment instead of its midnight would
    // wrongly leave out 14 March 00:00 for specific(0).
    const Date reference = test::local(2024, 3, 14, 15, 30);
    struct Case {
        const char* name;
        DaysInPast days;
        Date date;
        bool included;
    };
    // With the reference on 14 March, range(10, 3) runs from midnight on the 4th (14 - 10) to
    // midnight on the 11th (14 - 3), both included. That makes 08:00 on the 11th too late and
    // 23:59 on the 3rd too early. A specific span has a start but no effective end, so even 2030
    // falls inside it.
    const Case cases[] = {
        {"specific 0 from today's midnight", DaysInPast::specific(0), test::local(2024, 3, 14),
         true},
        {"specific 0 excludes yesterday", DaysInPast::specific(0),
         test::local(2024, 3, 13, 23, 59, 59), false},
        {"specific 0 includes the future", DaysInPast::specific(0), test::local(2030, 1, 1), true},
        {"specific 7 starts seven midnights back", DaysInPast::specific(7), test::local(2024, 3, 7),
         true},
        {"specific 7 before that", DaysInPast::specific(7), test::local(2024, 3, 6, 23), false},
        {"range end is its midnight", DaysInPast::range(10, 3), test::local(2024, 3, 11), true},
        {"range excludes later that day", DaysInPast::range(10, 3), test::local(2024, 3, 11, 8),
         false},
        {"range start", DaysInPast::range(10, 3), test::local(2024, 3, 4), true},
        {"range before its start", DaysInPast::range(10, 3), test::local(2024, 3, 3, 23, 59),
         false},
        {"max includes the distant past", DaysInPast::max(), Date::distantPast(), true},
        {"max includes the distant future", DaysInPast::max(), Date::distantFuture(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.days.includes(c.date, reference), c.included) << c.name;
    }
    EXPECT_TRUE(DaysInPast::max().isMax());
    EXPECT_FALSE(DaysInPast::specific(0).isMax());
    EXPECT_FALSE(DaysInPast::range(1, 0).isMax());
    EXPECT_EQ(DaysInPast::specific(1).dateRange(reference).second, Date::distantFuture());
}

}  // namespace
}  // namespace ostrel
