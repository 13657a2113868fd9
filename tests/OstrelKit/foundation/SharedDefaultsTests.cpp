/*
 * Runs keyed records through the type-erased encoder and decoder wrappers and then through the
 * shared user defaults, checking the bytes in between. A value goes through its encode method to
 * bytes, is stored under a key and comes back through a decoder that has to match those bytes.
 * Failures end differently at the two levels: the wrappers let the coder's exception reach the
 * caller, while the defaults helpers give an absent value or a log line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "OstrelKit/foundation/AnyCoders.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/core/SystemLog.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Data;
using platform::Date;
using platform::Decoder;
using platform::Encoder;

// Encodes as a keyed record, and decode must ask for the same three names and types or the round
// trips below break. An empty note leaves its key out instead of writing a null.
struct Period {
    Date start;
    double hours = 0;
    std::optional<std::string> note;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(start, "start");
        c->encode(hours, "hours");
        c->encodeIfPresent(note, "note");
    }
    static Period decode(Decoder& decoder) {
        auto c = decoder.container();
        return {c->decode<Date>("start"), c->decode<double>("hours"),
                c->decodeIfPresent<std::string>("note")};
    }
    // Comparison covers all three fields, so a NaN in hours would make a period unequal even to
    // itself.
    bool operator==(const Period&) const = default;
};

AnyEncoder jsonEncoder() { return AnyEncoder(std::make_shared<platform::JSONEncoder>()); }
AnyDecoder jsonDecoder() { return AnyDecoder(std::make_shared<platform::JSONDecoder>()); }

std::string text(const Data& data) { return std::string(data.stringView()); }

TEST(AnyCodersTest, WrappedCodersAreSharedNotCopied) {
    auto json = std::make_shared<platform::JSONEncoder>();
    const AnyEncoder wrapper(json);
    const AnyEncoder copy = wrapper;
    // The strategy changes after both wrappers exist. The copy still writes the date as text,
    // which can happen only if it holds the same encoder object; Date(0) is the start of 2001 in
    // UTC.
    json->dateEncodingStrategy = platform::JSONEncoder::DateEncodingStrategy::iso8601;
    EXPECT_EQ(text(copy.encode(Period{Date(0), 16, std::nullopt})),
              R"({"start":"2001-01-01T00:00:00Z","hours":16})");
}

TEST(AnyCodersTest, ErrorsOfTheWrappedCoderReachTheCaller) {
    try {
        // The object breaks off after its first key. If nothing is thrown, the next line records
        // the failure; an exception of another type leaves the handler unmatched and fails the
        // test as well.
        jsonDecoder().decode<Period>(Data::fromString("{\"start\":"));
        ADD_FAILURE() << "malformed JSON decoded";
    } catch (const platform::DecodingError& error) {
        EXPECT_EQ(error.kind(), platform::DecodingError::Kind::dataCorrupted);
    }
    try {
        // Period asks for a keyed container before it writes anything, and the raw data encoder
        // has none to give.
        AnyEncoder(DataEncoder()).encode(Period{});
        ADD_FAILURE() << "a keyed record encoded as raw data";
    } catch (const DataEncoder::Error& error) {
        EXPECT_EQ(error, DataEncoder::Error::unsupportedContainerType);
    }
}

TEST(AnyCodersTest, EachKindReadsOnlyItsOwnBytes) {
    const AnyEncoder data{DataEncoder()};
    const AnyDecoder dataReader{DataDecoder()};
    // The text is stored without quotes, so the bytes are not a JSON string and the JSON reader
    // must refuse them.
    const Data bytes = data.encode(std::string("plain text"));
    EXPECT_EQ(dataReader.decode<std::string>(bytes), "plain text");
    EXPECT_THROW(jsonDecoder().decode<std::string>(bytes), platform::DecodingError);
    // Bytes that happen to be valid JSON for the type do decode.
    EXPECT_EQ(jsonDecoder().decode<std::string>(data.encode(std::string("\"quoted\""))), "quoted");

    const AnyEncoder plist(std::make_shared<platform::PropertyListEncoder>());
    const AnyDecoder plistReader(std::make_shared<platform::PropertyListDecoder>());
    const Period period{Date(12.5), 14, "after lunch"};
    EXPECT_EQ(plistReader.decode<Period>(plist.encode(period)), period);
    EXPECT_THROW(plistReader.decode<Period>(jsonEncoder().encode(period)), platform::DecodingError);
}

TEST(WindowManagerEncoderTest, IsANewIso8601JsonCoderOnEveryAccess) {
    const auto a = WindowManager::encoder();
    const auto b = WindowManager::encoder();
    const auto& jsonA = std::get<std::shared_ptr<platform::JSONEncoder>>(a.implementation);
    const auto& jsonB = std::get<std::shared_ptr<platform::JSONEncoder>>(b.implementation);
    // Both wrappers are still alive here, so unequal pointers mean two objects; a change to one
    // encoder's settings cannot reach the other.
    EXPECT_NE(jsonA, jsonB);
    EXPECT_EQ(text(a.encode(Date(86400))), "\"2001-01-02T00:00:00Z\"");
}

class SharedDefaultsTest : public ::testing::Test {
  protected:
    platform::testing::ScopedDataHome home_;
    std::vector<std::string> logged_;
    // Declared last because the sink appends to logged_, which has to be constructed first. The
    // destructor puts the old sink back before the members go, so the callback, which captures
    // this, is gone while the vector still exists.
    platform::SystemLog::Sink previousSink_ =
        platform::SystemLog::setSink([this](std::string_view line) { logged_.emplace_back(line); });

    ~SharedDefaultsTest() override { platform::SystemLog::setSink(std::move(previousSink_)); }
};

TEST_F(SharedDefaultsTest, StoresExactlyTheEncodedBytesAndReadsThemBack) {
    auto defaults = sharedUserDefaults();
    const Period period{Date(100), 16, "note"};
    setCodableObject(*defaults, period, "AppGroupCore", jsonEncoder());
    EXPECT_EQ(defaults->data("AppGroupCore"), jsonEncoder().encode(period));
    // Every call shares one object; another object over the suite reads the same values.
    EXPECT_EQ(sharedUserDefaults(), defaults);
    auto other = platform::UserDefaults::suite(std::string(kAppGroupIdentifier));
    EXPECT_NE(other, defaults);
    EXPECT_EQ(codableObject<Period>(*other, "AppGroupCore", jsonDecoder()), period);
}

TEST_F(SharedDefaultsTest, WhatCannotBeDecodedReadsAsAbsentAndStaysStored) {
    auto defaults = sharedUserDefaults();
    const Period fallback{Date(1), 2, std::nullopt};
    // Four entries are not data at all, "bad" is JSON with a wrong type for start, and "json" is a
    // valid record that is read below with a property list decoder.
    defaults->set(platform::PropertyListValue("a text"), "text");
    defaults->set(platform::PropertyListValue(std::int64_t{42}), "number");
    defaults->set(platform::PropertyListValue(Date(100)), "date");
    defaults->set(platform::PropertyListValue(platform::PropertyListArray{
                      platform::PropertyListValue(Data::fromString("{}"))}),
                  "list");
    defaults->set(platform::PropertyListValue(Data::fromString("{\"start\":true}")), "bad");
    setCodableObject(*defaults, Period{Date(5), 1, std::nullopt}, "json", jsonEncoder());

    struct Case {
        const char* key;
        AnyDecoder decoder;
    };
    const AnyDecoder plist(std::make_shared<platform::PropertyListDecoder>());
    for (const auto& c :
         {Case{"missing", jsonDecoder()}, Case{"text", jsonDecoder()},
          Case{"number", jsonDecoder()}, Case{"date", jsonDecoder()}, Case{"list", jsonDecoder()},
          Case{"bad", jsonDecoder()}, Case{"json", plist}}) {
        EXPECT_EQ(codableObject<Period>(*defaults, c.key, c.decoder), std::nullopt) << c.key;
        EXPECT_EQ(codableObject<Period>(*defaults, c.key, fallback, c.decoder), fallback) << c.key;
    }
    EXPECT_EQ(defaults->data("bad"), Data::fromString("{\"start\":true}"));
    EXPECT_EQ(defaults->string("text"), "a text");
    EXPECT_EQ(defaults->object("number"), platform::PropertyListValue(std::int64_t{42}));
}

TEST_F(SharedDefaultsTest, AFailedEncodingKeepsTheStoredRecordAndLogs) {
    auto defaults = sharedUserDefaults();
    const Period good{Date(10), 16, std::nullopt};
    setCodableObject(*defaults, good, "AppGroupCore", jsonEncoder());
    // JSON has no form for NaN, so this encoding fails; the helper must notice before it touches
    // the value already under the key.
    setCodableObject(*defaults, Period{Date(10), std::nan(""), std::nullopt}, "AppGroupCore",
                     jsonEncoder());
    EXPECT_EQ(codableObject<Period>(*defaults, "AppGroupCore", jsonDecoder()), good);
    // One line in total shows that the successful write logged nothing, and the assertion protects
    // the index below.
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("[CRITICAL ISSUE] Could not encode the value for \"AppGroupCore\""),
              std::string::npos)
        << logged_[0];
}

TEST_F(SharedDefaultsTest, AnUnreadableSuiteReadsAsEmptyAndIsLeftAlone) {
    const auto path = platform::UserDefaults::suite(std::string(kAppGroupIdentifier))->path();
    std::filesystem::create_directories(path.parent_path());
    const std::string garbage = "this is not a database, but somebody's file\n";
    // Opening the suite may have left a database here. The stream below sits in its own block so
    // that it is closed, and the text written out, before the defaults open the file.
    std::filesystem::remove(path);
    { std::ofstream(path, std::ios::binary) << garbage; }

    auto defaults = sharedUserDefaults();
    EXPECT_FALSE(defaults->isUsable());
    EXPECT_EQ(codableObject<Period>(*defaults, "AppGroupCore", jsonDecoder()), std::nullopt);
    setCodableObject(*defaults, Period{}, "AppGroupCore", jsonEncoder());

    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    bool reported = false;
    for (const auto& line : logged_) {
        reported = reported || line.find("cannot be read or created") != std::string::npos;
    }
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace ostrel
