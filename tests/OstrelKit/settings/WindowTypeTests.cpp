/*
 * Checks how an eating window's type is read from JSON, written back, described and compared.
 * Decoding looks at the type name first, and only the timed type goes on to need a duration and
 * check its range. Failures are told apart by the kind of DecodingError and its message, so both
 * are part of what callers see.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../schedules/ScheduleTestSupport.h"
#include "OstrelKit/settings/WindowType.h"
#include "platform/coding/CodingErrors.h"

namespace ostrel {
namespace {

using platform::DecodingError;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;

// Both ends of the range are allowed: 0 and 20 decode, while 20.0001 and -1 do not.
TEST(WindowTypeTest, DecodesTimedHoursOnlyWithinZeroToTwentyHours) {
    struct Case {
        const char* json;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"typeName":"timed","durationInHours":20})", true},
        {R"({"typeName":"timed","durationInHours":0})", true},
        {R"({"typeName":"timed","durationInHours":8.5})", true},
        {R"({"typeName":"timed","durationInHours":20.0001})", false},
        {R"({"typeName":"timed","durationInHours":-1})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.accepted) {
            EXPECT_TRUE(fromJSON<WindowType>(c.json).isTimed());
            continue;
        }
        try {
            fromJSON<WindowType>(c.json);
            // Without this line a decode that wrongly succeeds would skip the catch block and the
            // test would pass.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.context().debugDescription, WindowType::kInvalidDurationMessage);
            // This has to be an ASSERT, because back() on an empty path is undefined. The path
            // must end at the key at fault, not stop at the object around it.
            ASSERT_FALSE(error.context().codingPath.empty());
            EXPECT_EQ(error.context().codingPath.back().stringValue, "durationInHours");
        }
    }
}

TEST(WindowTypeTest, NameIsExactAndFlexibleIgnoresDuration) {
    // 99 hours would be refused for a timed window. Here it is dropped, and the result equals a
    // plain flexible one.
    EXPECT_EQ(fromJSON<WindowType>(R"({"typeName":"flexible","durationInHours":99})"),
              WindowType::flexible());
    try {
        fromJSON<WindowType>(R"({"typeName":"Timed"})");
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.context().debugDescription, WindowType::kInvalidNameMessage);
    }
    try {
        // A missing duration is a missing key, not corrupted data, and no default length is filled
        // in.
        fromJSON<WindowType>(R"({"typeName":"timed"})");
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    }
}

// JSON writes a whole number of hours as 16, while both descriptions keep one decimal and write
// 16.0.
TEST(WindowTypeTest, EncodesAndDescribes) {
    EXPECT_EQ(toJSON(WindowType::flexible()), R"({"typeName":"flexible"})");
    EXPECT_EQ(toJSON(WindowType::timed(16)), R"({"typeName":"timed","durationInHours":16})");
    EXPECT_EQ(WindowType::timed(16).description(), "16.0 hour window");
    EXPECT_EQ(WindowType::timed(8.5).description(), "8.5 hour window");
    EXPECT_EQ(WindowType::flexible().description(), "Flexible window");
    EXPECT_EQ(WindowType::timed(16).caseDescription(), "timed(hours: 16.0)");
}

// A timed window of zero hours stays different from a flexible one. Hours compare as floating
// point numbers do, so a window of NaN hours does not equal another one.
TEST(WindowTypeTest, Equality) {
    EXPECT_EQ(WindowType::timed(8), WindowType::timed(8));
    EXPECT_NE(WindowType::timed(8), WindowType::timed(8.5));
    EXPECT_NE(WindowType::timed(0), WindowType::flexible());
    EXPECT_NE(WindowType::timed(std::nan("")), WindowType::timed(std::nan("")));
}

}  // namespace
}  // namespace ostrel
