/*
 * Pins down the JSON form of the records the widget reads: key order, which fields may be absent,
 * and which input is refused. Decoding and encoding go through the two small templates below, so
 * most tests are a round trip or an expected DecodingError. Single records come first, then the
 * dictionary that wraps AppGroupCore, and finally validateRecord, which picks the expected type by
 * key and reports failures as AppGroupRecordError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupRecords.h"
#include "OstrelWidgetExtension/AppGroupWater.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"

namespace ostrel::widget {
namespace {

using platform::Data;
using platform::Date;

template <class T>
T decode(const std::string& json) {
    return platform::JSONDecoder().decode<T>(Data::fromString(json));
}
template <class T>
std::string encode(const T& value) {
    return std::string(platform::JSONEncoder().encode(value).stringView());
}

// Written exactly as the encoder writes it, with keys in declared order and whole numbers without
// a fraction, since the round-trip test compares the text character by character. Reordering keys
// here breaks that test.
constexpr const char* kFullCore =
    R"({"periodStartDate":100.5,"periodEndDate":200,"periodType":1,"isManualPlan":false,)"
    R"("planStartTime":300,"planEndTime":400,"periodID":"p-1","planTypeValue":3,)"
    R"("planControlModeValue":0,"planEatingDuration":8,"planEatingGoal":28800,"planFastingGoal":57600})";

TEST(AppGroupCoreTest, FullRecordRoundTripsInDeclaredKeyOrder) {
    const auto record = decode<AppGroupCore>(kFullCore);
    EXPECT_EQ(record.periodStartDate, Date(100.5));
    EXPECT_EQ(record.periodType, 1);
    EXPECT_EQ(record.periodID, "p-1");
    EXPECT_EQ(record.planFastingGoal, 57600.0);
    EXPECT_EQ(encode(record), kFullCore);
}

TEST(AppGroupCoreTest, AbsentOptionalsLeaveExactlyTheThreeRequiredKeys) {
    AppGroupCore record;
    record.planTypeValue = 2;
    // Empty optionals are left out instead of being written as null. The other two values are the
    // defaults of a new record, false and 0.
    EXPECT_EQ(encode(record),
              R"({"isManualPlan":false,"planTypeValue":2,"planControlModeValue":0})");
    EXPECT_EQ(decode<AppGroupCore>(encode(record)), record);
}

TEST(AppGroupCoreTest, NullsAndUnknownKeysReadAsAbsentAndAreDroppedOnWriting) {
    // A null counts as absent, and an unknown key does not stop decoding. The record has no place
    // for newerField, so reading and writing it again loses that field.
    const auto record = decode<AppGroupCore>(
        R"({"periodType":null,"isManualPlan":true,"planTypeValue":1,"planControlModeValue":1,"newerField":[1,2]})");
    EXPECT_FALSE(record.periodType);
    EXPECT_TRUE(record.isManualPlan);
    EXPECT_EQ(encode(record).find("newerField"), std::string::npos);
}

TEST(AppGroupCoreTest, ADateOfZeroIsTheReferenceDate) {
    const auto record = decode<AppGroupCore>(
        R"({"periodStartDate":0,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0})");
    // Zero is a real date and must not be taken for a missing one; it stands for the start of 2001
    // in UTC.
    EXPECT_EQ(record.periodStartDate->description(), "2001-01-01 00:00:00 +0000");
}

TEST(AppGroupCoreTest, MissingRequiredKeysAndWrongTypesDoNotDecode) {
    // Beyond the missing keys, the rows show that values are not converted between types: 1 is not
    // accepted as true, true not as 1, and "1" not as a number. A wrong type fails the whole
    // record even in an optional field such as periodType.
    const char* cases[] = {
        R"({"planTypeValue":0,"planControlModeValue":0})",     // no isManualPlan
        R"({"isManualPlan":false,"planControlModeValue":0})",  // no planTypeValue
        R"({"isManualPlan":false,"planTypeValue":0})",         // no planControlModeValue
        R"({"isManualPlan":1,"planTypeValue":0,"planControlModeValue":0})",  // a number is no Bool
        R"({"isManualPlan":false,"planTypeValue":2.5,"planControlModeValue":0})",   // a fraction is
                                                                                    // no Int
        R"({"isManualPlan":false,"planTypeValue":true,"planControlModeValue":0})",  // a Bool is no
                                                                                    // Int
        R"({"periodType":"1","isManualPlan":false,"planTypeValue":0,"planControlModeValue":0})",
        R"({"periodEndDate":"today","isManualPlan":false,"planTypeValue":0,"planControlModeValue":0})",
        R"({"periodID":7,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0})",
        R"([])",
    };
    for (const char* json : cases) {
        EXPECT_THROW(decode<AppGroupCore>(json), platform::DecodingError) << json;
    }
}

TEST(AppGroupCoreTest, NonFiniteNumbersAreNeverWritten) {
    AppGroupCore record;
    // JSON has no notation for NaN or infinity, so encoding has to throw instead of writing text
    // that no reader could parse.
    record.planEatingGoal = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encode(record), platform::EncodingError);
    // Cleared first, so that the second throw can only come from the infinite date.
    record.planEatingGoal.reset();
    record.periodEndDate = Date(std::numeric_limits<double>::infinity());
    EXPECT_THROW(encode(record), platform::EncodingError);
}

constexpr const char* kMinimalCore =
    R"({"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0})";

TEST(AppGroupCoreDictionaryTest, IsAnArrayAlternatingDatesAndRecordLists) {
    AppGroupCore first;
    first.periodType = 0;
    AppGroupCore second;
    second.periodType = 1;
    // The braces nest as dictionary, list of entries, and one entry made of a date and its
    // records.
    const AppGroupCoreDictionary dictionary{{{Date(5), {first, second}}}};
    const std::string json = encode(dictionary);
    // Each date is followed directly by its list of records, so one entry takes two array elements
    // and a valid array has an even length.
    EXPECT_EQ(
        json,
        std::string("[5,[") +
            R"({"periodType":0,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0},)" +
            R"({"periodType":1,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}]])");
    EXPECT_EQ(decode<AppGroupCoreDictionary>(json), dictionary);
    // Of the list, the last record is the current one.
    EXPECT_EQ(dictionary.currentRecord()->periodType, 1);
    EXPECT_EQ(encode(AppGroupCoreDictionary{}), "[]");
}

TEST(AppGroupCoreDictionaryTest, TheNewestEntryWinsAndAnEmptyListGivesNone) {
    // The dates come as 50, 90, 10, so neither the first nor the last entry is the newest. The
    // record under 90 has periodType 0 and the one under 50 has 1, which shows which entry was
    // chosen.
    const auto dictionary = decode<AppGroupCoreDictionary>(
        std::string("[50,[") +
        R"({"periodType":1,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}],)" +
        "90,[" +
        R"({"periodType":0,"isManualPlan":false,"planTypeValue":0,"planControlModeValue":0}],)" +
        "10,[" + kMinimalCore + "]]");
    EXPECT_EQ(dictionary.entries.size(), 3u);
    EXPECT_EQ(dictionary.currentRecord()->periodType, 0);

    EXPECT_FALSE(decode<AppGroupCoreDictionary>("[]").currentRecord());
    // An entry whose list is empty decodes without error, yet it has no record to offer as the
    // current one.
    EXPECT_FALSE(decode<AppGroupCoreDictionary>("[1,[]]").currentRecord());
}

TEST(AppGroupCoreDictionaryTest, MalformedArraysDoNotDecode) {
    // Each row breaks one rule of the alternating form: dates and lists come in pairs, the date is
    // a number, the records sit in a list, and the outer value is an array and not an object.
    const std::string cases[] = {
        std::string("[1,[") + kMinimalCore + "],2]",  // odd length
        "[1]",
        std::string("[\"1\",[") + kMinimalCore + "]]",  // a text key
        std::string("[1,") + kMinimalCore + "]",        // a record where a list belongs
        std::string("{\"1\":[") + kMinimalCore + "]}",  // keyed by text
    };
    for (const auto& json : cases) {
        EXPECT_THROW(decode<AppGroupCoreDictionary>(json), platform::DecodingError) << json;
    }
}

// Like the full core record, this is in the encoder's own form, because the test compares the
// written text with it directly.
constexpr const char* kWater =
    R"({"date":10,"log":"1.2L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"60%","progress":0.6,)"
    R"("cups":5,"cupPortion":250,"volume":1.2,"lastChangeDate":11})";

TEST(AppGroupWaterTest, RoundTripsAndRequiresEveryField) {
    const auto water = decode<AppGroupWater>(kWater);
    EXPECT_EQ(water.log, "1.2L");
    EXPECT_EQ(water.cupPortion, 250);
    EXPECT_EQ(encode(water), kWater);

    std::string withoutLastChange = kWater;
    withoutLastChange.replace(withoutLastChange.find(",\"lastChangeDate\":11"), 19, "");
    EXPECT_THROW(decode<AppGroupWater>(withoutLastChange), platform::DecodingError);
    std::string fractionalCups = kWater;
    // 5.5 is a valid JSON number, but cups is a whole-number field, so the value is refused and
    // not rounded.
    fractionalCups.replace(fractionalCups.find("\"cups\":5"), 8, "\"cups\":5.5");
    EXPECT_THROW(decode<AppGroupWater>(fractionalCups), platform::DecodingError);
}

TEST(AppGroupWeigthTest, AWeekNeedsOnlyItsLabel) {
    // Here date is a text label such as "1 Sep", unlike the numeric dates in the other records.
    // The first week has nothing else, and its numbers stay empty instead of becoming 0.
    const auto weight = decode<AppGroupWeigth>(
        R"({"weightWeeks":[{"date":"1 Sep"},{"date":"8 Sep","weightLog":70.5,"eatingPart":0.4,"fastingPart":0.6}]})");
    ASSERT_EQ(weight.weightWeeks.size(), 2u);
    EXPECT_FALSE(weight.weightWeeks[0].weightLog);
    EXPECT_FALSE(weight.weightWeeks[0].eatingPart);
    EXPECT_EQ(weight.weightWeeks[1].weightLog, 70.5);
    EXPECT_EQ(decode<AppGroupWeigth>(encode(weight)), weight);
    // A weight cannot stand in for the missing label, and the list of weeks itself is required
    // too.
    EXPECT_THROW(decode<AppGroupWeigth>(R"({"weightWeeks":[{"weightLog":70}]})"),
                 platform::DecodingError);
    EXPECT_THROW(decode<AppGroupWeigth>(R"({})"), platform::DecodingError);
}

TEST(ValidateRecordTest, AcceptsEachRecordUnderItsOwnKeyOnly) {
    using Kind = AppGroupRecordError::Kind;
    // Under its key the core record is stored as the dictionary form, a date followed by a list,
    // so a bare record would be refused.
    const std::string core = std::string("[1,[") + kFullCore + "]]";
    const std::string water =
        R"({"date":1,"log":"1L","goal":"2L","goalCups":8,"unit":"L","donePercentage":"50%","progress":0.5,)"
        R"("cups":4,"cupPortion":250,"volume":1,"lastChangeDate":1})";
    const std::string weight = R"({"weightWeeks":[{"date":"1 Sep"}]})";
    // The rows pair each key with its own record, then with wrong ones. The mentioned text shows
    // how exact the message must be: "isManualPlan" is the missing field of an empty record, and
    // "weightWeeks.0" the position of the faulty week. One added letter, as in "appGroupWeights",
    // makes the key unknown even though the record is good.
    const struct {
        const char* key;
        std::string json;
        std::optional<Kind> refused;
        const char* mentioned;  // a text the message must hold
    } cases[] = {
        {"AppGroupCore", core, std::nullopt, ""},
        {"appGroupTodayLog", water, std::nullopt, ""},
        {"appGroupWeight", weight, std::nullopt, ""},
        {"AppGroupCore", R"({"a":1})", Kind::undecodable, "\"AppGroupCore\""},
        {"AppGroupCore", "[1,[{}]]", Kind::undecodable, "isManualPlan"},
        {"appGroupWeight", core, Kind::undecodable, "\"appGroupWeight\""},
        {"appGroupWeight", R"({"weightWeeks":[{"weightLog":70}]})", Kind::undecodable,
         "weightWeeks.0"},
        {"appGroupTodayLog", "not json", Kind::undecodable, "appGroupTodayLog"},
        {"appGroupWeights", weight, Kind::unknownKey, "\"appGroupWeights\""},
        {"", weight, Kind::unknownKey, "unknown record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.json);
        try {
            validateRecord(c.key, Data::fromString(c.json));
            // Reached only when validateRecord did not throw, so a row that expects a refusal
            // fails here.
            EXPECT_FALSE(c.refused);
        } catch (const AppGroupRecordError& error) {
            // Has to be fatal, because the next line dereferences refused, which is empty for the
            // rows that should pass.
            ASSERT_TRUE(c.refused) << error.what();
            EXPECT_EQ(error.kind(), *c.refused);
            EXPECT_EQ(error.key(), c.key);
            EXPECT_NE(std::string(error.what()).find(c.mentioned), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace ostrel::widget
