/*
 * Checks the JSON encoder and decoder by running small structs, plain values and hand-written JSON
 * through them. The structs supply encode and decode members, which the coder calls with an
 * Encoder or Decoder; these open a container and move fields by key, so the order of their calls
 * decides the byte order of the output and which bad field is reported first. Successful cases
 * compare exact text or the value read back. Failing cases compare the error's coding path and
 * description, mostly from tables run by a loop. Strategies and formatting are plain settings on
 * the coder object, and they stay in force for later calls on that object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"

namespace platform {
namespace {

// Copies the characters into an owned string, so the result stays valid after a temporary Data
// passed in is gone.
std::string text(const Data& data) { return std::string(data.stringView()); }
Data bytes(std::string_view json) { return Data::fromString(json); }

// Reduces a path to plain strings for comparison with a literal list. Array positions show up as
// text such as "Index 1", next to ordinary keys.
std::vector<std::string> keysOf(const CodingPath& path) {
    std::vector<std::string> keys;
    for (const auto& key : path) keys.push_back(key.stringValue);
    return keys;
}

// The smallest keyed value, used alone and as a nested element. Both fields are required, so
// leaving out either key is a keyNotFound error.
struct Item {
    std::string name;
    std::int64_t count = 0;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(name, "name");
        c->encode(count, "count");
    }
    static Item decode(Decoder& decoder) {
        auto c = decoder.container();
        // A braced list is evaluated left to right, so "name" is read before "count".
        // MissingKeyNamesTheKey relies on "name" being the key that is reported.
        return {c->decode<std::string>("name"), c->decode<std::int64_t>("count")};
    }
    bool operator==(const Item&) const = default;
};

// Covers the field shapes a record can mix: date, optionals, list, nested value, map and bytes.
// The key strings in encode and decode must stay in step, and the malformed-input cases spell out
// the same keys by hand.
struct Record {
    Date start;
    std::optional<Date> end;
    std::optional<std::string> note;
    std::vector<Item> items;
    Item main;
    std::map<std::string, double> totals;
    Data blob;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(start, "start");
        // An absent optional writes no key at all, and decodeIfPresent below turns the missing key
        // back into an empty optional.
        c->encodeIfPresent(end, "end");
        c->encodeIfPresent(note, "note");
        c->encode(items, "items");
        c->encode(main, "main");
        c->encode(totals, "totals");
        c->encode(blob, "blob");
    }
    static Record decode(Decoder& decoder) {
        auto c = decoder.container();
        Record r;
        r.start = c->decode<Date>("start");
        r.end = c->decodeIfPresent<Date>("end");
        r.note = c->decodeIfPresent<std::string>("note");
        // The first required key after "start". JSON holding only "start", "main", "totals" and
        // "blob" therefore fails here and names "items"; moving this line changes which error the
        // tests see.
        r.items = c->decode<std::vector<Item>>("items");
        r.main = c->decode<Item>("main");
        r.totals = c->decode<std::map<std::string, double>>("totals");
        r.blob = c->decode<Data>("blob");
        return r;
    }
    // Compares every member, so a field dropped by encode or decode breaks the round trip. A new
    // member is included without further work.
    bool operator==(const Record&) const = default;
};

// The widget's window row: a date, an optional date and a text.
struct Window {
    Date startDate;
    std::optional<Date> endDate;
    std::string note;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        // This call order is the key order in the expected text of ExactBytesOfASmallRecord, so
        // reordering these lines changes that text.
        c->encode(startDate, "startDate");
        c->encodeIfPresent(endDate, "endDate");
        c->encode(note, "note");
    }
    static Window decode(Decoder& decoder) {
        auto c = decoder.container();
        // Aggregate initialisation takes the values by position, so the order must match the
        // member declarations as well as the keys.
        return {c->decode<Date>("startDate"), c->decodeIfPresent<Date>("endDate"),
                c->decode<std::string>("note")};
    }
};

Record sampleRecord() {
    Record r;
    // A quarter of a second is exact in binary, so it survives a shift to 1970 and a scale to
    // milliseconds: 86400.25 becomes 978393600.25 and then 978393600250. A fraction such as 0.1
    // could come back slightly off and fail the exact comparison.
    r.start = Date(86400.25);
    // A whole number of seconds, so this date passes through ISO 8601 unchanged while start does
    // not.
    r.end = Date(90000);
    // Mixes a non-ASCII letter, a slash and quotes, so the round trip also goes through string
    // escaping.
    r.note = "caf\u00e9 / \"quoted\"";
    r.items = {{"a", 1}, {"b", -2}};
    r.main = {"main", 42};
    // 16.0 is written as "16" with no decimal point, so the decoder has to accept an integer
    // literal for a double.
    r.totals = {{"x", 0.5}, {"y", 16.0}};
    // These bytes are not valid text; by default they travel as the Base64 string "AP8Q".
    r.blob = Data({0x00, 0xFF, 0x10});
    return r;
}

TEST(JSONCoderTest, NestedRecordsRoundTripUnderEveryDateStrategy) {
    using DE = JSONEncoder::DateEncodingStrategy;
    using DD = JSONDecoder::DateDecodingStrategy;
    // The two sides must use matching strategies. The JSON holds a bare number in all three pairs
    // and carries no sign of its unit or starting point, so a mixed pair would give a wrong date
    // rather than an error.
    const std::vector<std::pair<DE, DD>> strategies = {
        {DE::deferredToDate, DD::deferredToDate},
        {DE::secondsSince1970, DD::secondsSince1970},
        {DE::millisecondsSince1970, DD::millisecondsSince1970},
    };
    Record full = sampleRecord();
    // The second record has its optionals absent and its list and map empty, which checks that a
    // missing key and an empty container both come back as they were.
    Record sparse = full;
    sparse.end.reset();
    sparse.note.reset();
    sparse.items.clear();
    sparse.totals.clear();
    for (const auto& [encodeStrategy, decodeStrategy] : strategies) {
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = encodeStrategy;
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = decodeStrategy;
        for (const Record& r : {full, sparse}) {
            EXPECT_EQ(decoder.decode<Record>(encoder.encode(r)), r) << text(encoder.encode(r));
        }
    }
    // ISO 8601 keeps whole seconds only.
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = DE::iso8601;
    JSONDecoder decoder;
    decoder.dateDecodingStrategy = DD::iso8601;
    Record back = decoder.decode<Record>(encoder.encode(full));
    // 86400.25 loses its quarter second in the text and returns as 86400.
    EXPECT_EQ(back.start, Date(86400));
    // Putting the lost fraction back lets one whole-record comparison cover the remaining fields,
    // including end, which had no fraction to lose.
    back.start = full.start;
    EXPECT_EQ(back, full);
}

TEST(JSONCoderTest, ExactBytesOfASmallRecord) {
    const Window window{Date(86400.5), Date(90000), "a/b"};
    JSONEncoder encoder;
    // Dates count from the start of 2001 under the default strategy, whole values get no ".0", and
    // slashes are escaped unless the formatting option says otherwise.
    EXPECT_EQ(text(encoder.encode(window)),
              R"({"startDate":86400.5,"endDate":90000,"note":"a\/b"})");
    encoder.dateEncodingStrategy = JSONEncoder::DateEncodingStrategy::iso8601;
    // 86400.5 seconds is one day and a half second after the start of 2001, printed as midnight on
    // 2 January; 90000 seconds is 25 hours, hence 01:00 on that day.
    EXPECT_EQ(
        text(encoder.encode(window)),
        R"({"startDate":"2001-01-02T00:00:00Z","endDate":"2001-01-02T01:00:00Z","note":"a\/b"})");
    encoder.dateEncodingStrategy = JSONEncoder::DateEncodingStrategy::secondsSince1970;
    // Date(0) is 978307200 seconds after 1970. The absent end date leaves no "endDate" key, not a
    // null.
    EXPECT_EQ(text(encoder.encode(Window{Date(0), std::nullopt, ""})),
              R"({"startDate":978307200,"note":""})");

    // A date before 1970 still falls on the right second.
    encoder.dateEncodingStrategy = JSONEncoder::DateEncodingStrategy::iso8601;
    // Half a second before 1970 must round down to -1, giving 23:59:59. Cutting the fraction off
    // toward zero would give 0 and print the first second of 1970.
    EXPECT_EQ(text(encoder.encode(Date::fromTimeIntervalSince1970(-0.5))),
              "\"1969-12-31T23:59:59Z\"");
}

TEST(JSONCoderTest, NumbersUseTheShortestRoundTripText) {
    // The rows pin where the notation changes: 0.0001 and 9007199254740992 stay in plain digits,
    // while 0.00001 and 1e16 switch to an exponent, which has a sign and at least two digits.
    const std::vector<std::pair<double, std::string>> doubles = {
        {16.0, "16"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {123.456, "123.456"},
        {9007199254740992.0, "9007199254740992"},
        {1e16, "1e+16"},
        {1.5e-300, "1.5e-300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    JSONEncoder encoder;
    JSONDecoder decoder;
    for (const auto& [value, expected] : doubles) {
        const Data encoded = encoder.encode(value);
        EXPECT_EQ(text(encoded), expected);
        // Equality treats 0.0 and -0.0 as the same, so the sign of the -0.0 row is checked by the
        // text comparison above, not here.
        EXPECT_EQ(decoder.decode<double>(encoded), value) << expected;
    }
    // A float is shortened at its own precision. Widened to double first, the same value would
    // need digits like 0.10000000149011612.
    EXPECT_EQ(text(encoder.encode(0.1f)), "0.1");
    EXPECT_EQ(text(encoder.encode(
                  std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 0})),
              "[-9223372036854775808,0]");
    // This is 2 to the 64th minus 1, too large for a signed 64-bit integer and not exact as a
    // double, so it must stay an unsigned integer in both directions.
    EXPECT_EQ(text(encoder.encode(std::numeric_limits<std::uint64_t>::max())),
              "18446744073709551615");
    EXPECT_EQ(decoder.decode<std::uint64_t>(bytes("18446744073709551615")),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(JSONCoderTest, TextEscapingAndOutputFormatting) {
    JSONEncoder encoder;
    // The space after \x01 ends the hex escape; without it the compiler would read c, a and f as
    // further hex digits.
    const std::string tricky = "\"\\/\n\t\x01 caf\u00e9 \u2603";
    EXPECT_EQ(text(encoder.encode(tricky)), "\"\\\"\\\\\\/\\n\\t\\u0001 caf\u00e9 \u2603\"");
    EXPECT_EQ(JSONDecoder().decode<std::string>(encoder.encode(tricky)), tricky);
    encoder.outputFormatting.withoutEscapingSlashes = true;
    EXPECT_EQ(text(encoder.encode(std::string("a/b"))), "\"a/b\"");

    // std::map iterates in key order, so "a" comes out before "b" even though sortedKeys is off.
    // The empty list is there to show that it stays on one line.
    const std::map<std::string, std::vector<int>> value = {{"b", {1, 2}}, {"a", {}}};
    JSONEncoder pretty;
    pretty.outputFormatting.prettyPrinted = true;
    // The expected layout has two spaces per level, a space on both sides of the colon and no
    // trailing newline.
    EXPECT_EQ(text(pretty.encode(value)), "{\n  \"a\" : [],\n  \"b\" : [\n    1,\n    2\n  ]\n}");

    // Encoding order is kept unless sorted keys are asked for.
    const Window window{Date(1), std::nullopt, "n"};
    JSONEncoder sorted;
    EXPECT_EQ(text(sorted.encode(window)), R"({"startDate":1,"note":"n"})");
    sorted.outputFormatting.sortedKeys = true;
    EXPECT_EQ(text(sorted.encode(window)), R"({"note":"n","startDate":1})");
}

TEST(JSONCoderTest, DataIsBase64TextByDefault) {
    JSONEncoder encoder;
    JSONDecoder decoder;
    // Four bytes leave one over after the first group of three, so the Base64 text ends in two
    // padding signs.
    const Data blob({'f', 'o', 'o', 'b'});
    EXPECT_EQ(text(encoder.encode(blob)), "\"Zm9vYg==\"");
    EXPECT_EQ(decoder.decode<Data>(bytes("\"Zm9vYg==\"")), blob);
    encoder.dataEncodingStrategy = JSONEncoder::DataEncodingStrategy::deferredToData;
    decoder.dataDecodingStrategy = JSONDecoder::DataDecodingStrategy::deferredToData;
    // The deferred strategy writes a list of byte values, so the decoder needs the same setting to
    // read it back.
    EXPECT_EQ(text(encoder.encode(blob)), "[102,111,111,98]");
    EXPECT_EQ(decoder.decode<Data>(bytes("[102,111,111,98]")), blob);
}

TEST(JSONCoderTest, EncodingRefusesValuesJSONCannotHold) {
    struct Case {
        // Hides the type of the encoded value, so one table and one loop can hold doubles, lists,
        // maps and structs.
        std::function<Data(const JSONEncoder&)> encode;
        std::vector<std::string> path;
        std::string debugDescription;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The path leads to the offending value and is empty for a top-level one. The text names the
    // type actually written: the float row says Float, and the NaN date says Double because the
    // default strategy writes a date as a number. In the last row the invalid string is a map key,
    // and it still appears in the path byte for byte.
    const std::vector<Case> cases = {
        {[&](const JSONEncoder& e) { return e.encode(nan); },
         {},
         "Unable to encode Double.nan directly in JSON."},
        {[&](const JSONEncoder& e) {
             return e.encode(std::vector<double>{1, inf});
         },
         {"Index 1"},
         "Unable to encode Double.infinity directly in JSON."},
        {[&](const JSONEncoder& e) {
             return e.encode(
                 std::map<std::string, float>{{"f", -std::numeric_limits<float>::infinity()}});
         },
         {"f"},
         "Unable to encode -Float.infinity directly in JSON."},
        {[&](const JSONEncoder& e) {
             return e.encode(Window{Date(nan), std::nullopt, ""});
         },
         {"startDate"},
         "Unable to encode Double.nan directly in JSON."},
        {[&](const JSONEncoder& e) {
             return e.encode(std::vector<Window>{{Date(0), std::nullopt, "ok"},
                                                 {Date(0), std::nullopt, "bad\xff"}});
         },
         {"Index 1", "note"},
         "Unable to encode a string that is not valid UTF-8."},
        {[&](const JSONEncoder& e) {
             return e.encode(std::map<std::string, int>{{"\xc3", 1}});
         },
         {"\xc3"},
         "Unable to encode a string that is not valid UTF-8."},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        try {
            cases[i].encode(JSONEncoder());
            // Records the failure and carries on, so one value that encodes by mistake does not
            // hide the results of later rows.
            ADD_FAILURE() << "case " << i << " encoded";
        } catch (const EncodingError& error) {
            EXPECT_EQ(keysOf(error.context().codingPath), cases[i].path) << "case " << i;
            EXPECT_EQ(error.context().debugDescription, cases[i].debugDescription) << "case " << i;
        }
    }
}

// Opens no container, so the encoder receives nothing for it.
struct Empty {
    void encode(Encoder&) const {}
    static Empty decode(Decoder&) { return {}; }
};

TEST(JSONCoderTest, FragmentsAndValuesThatEncodeNothing) {
    JSONEncoder encoder;
    JSONDecoder decoder;
    EXPECT_EQ(text(encoder.encode(std::string("hi"))), "\"hi\"");
    // Whitespace around a top-level value is accepted, and the value need not be an object or a
    // list.
    EXPECT_EQ(decoder.decode<std::string>(bytes(" \"hi\" ")), "hi");
    EXPECT_EQ(decoder.decode<std::int32_t>(bytes("7")), 7);
    EXPECT_EQ(text(encoder.encode(std::optional<int>())), "null");
    // Inside a list, a value that encodes nothing still takes its place as {}, so the element
    // count is kept. At the top level the same value is an error, as the try block below checks.
    EXPECT_EQ(text(encoder.encode(std::vector<Empty>(2))), "[{},{}]");
    try {
        encoder.encode(Empty{});
        ADD_FAILURE() << "an empty top-level value encoded";
    } catch (const EncodingError& error) {
        EXPECT_NE(error.context().debugDescription.find("did not encode any values."),
                  std::string::npos);
    }
}

// Reads three integers from a list.
struct Triple {
    void encode(Encoder&) const {}
    static Triple decode(Decoder& decoder) {
        auto c = decoder.unkeyedContainer();
        // Given [1,2], the first two calls succeed and the third, at i = 2, throws with "Index 2"
        // in its path.
        for (int i = 0; i < 3; ++i) c->decode<int>();
        return {};
    }
};

// One bad input and the full error it must produce. The name identifies the row in failure
// messages.
struct DecodeCase {
    std::string name;
    std::string json;
    std::function<void(const JSONDecoder&, const Data&)> decode;
    DecodingError::Kind kind;
    std::vector<std::string> path;
    std::string debugDescription;
};

// Builds a decode call for type T with a common signature. The decoded value is dropped, since
// these cases are about the error.
template <class T>
std::function<void(const JSONDecoder&, const Data&)> as() {
    return [](const JSONDecoder& d, const Data& data) { d.decode<T>(data); };
}

// Expects each row to throw a DecodingError and compares its kind, path and text. An exception of
// another type is not caught here and ends the calling test as a failure.
void runDecodeCases(const std::vector<DecodeCase>& cases, const JSONDecoder& decoder = {}) {
    for (const auto& c : cases) {
        try {
            c.decode(decoder, bytes(c.json));
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(keysOf(error.context().codingPath), c.path) << c.name;
            EXPECT_EQ(error.context().debugDescription, c.debugDescription) << c.name;
        }
    }
}

TEST(JSONCoderTest, MalformedInputReportsKindPathAndText) {
    using K = DecodingError::Kind;
    const std::string item = R"({"name":"a","count":1})";
    // Starts with a comma and closes the object, so a case supplies the opening brace and the
    // leading fields. For example, {"start":1 followed by this tail is a complete record that
    // lacks "items".
    const std::string rest = R"(,"main":)" + item + R"(,"totals":{},"blob":""})";
    // Input that does not parse gives one fixed text and an empty path, even when a Record was
    // asked for. For a missing key, the path stops at the enclosing object and the key appears in
    // the text; for a bad value, the path includes the value's own key. A number with the wrong
    // range or a fraction is dataCorrupted, while another JSON type is typeMismatch.
    const std::vector<DecodeCase> cases = {
        {"empty", "", as<Record>(), K::dataCorrupted, {}, "The given data was not valid JSON."},
        {"unclosed",
         R"({"start":1)",
         as<Record>(),
         K::dataCorrupted,
         {},
         "The given data was not valid JSON."},
        {"trailing", "1 2", as<int>(), K::dataCorrupted, {}, "The given data was not valid JSON."},
        {"bad utf-8",
         "\"\xff\"",
         as<std::string>(),
         K::dataCorrupted,
         {},
         "The given data was not valid JSON."},
        {"overflow",
         "1e400",
         as<double>(),
         K::dataCorrupted,
         {},
         "The given data was not valid JSON."},
        {"missing key",
         R"({"start":1)" + rest,
         as<Record>(),
         K::keyNotFound,
         {},
         "No value associated with key CodingKeys(stringValue: \"items\", intValue: nil) "
         "(\"items\")."},
        {"missing nested key",
         R"({"start":1,"items":[{"name":"a"}])" + rest,
         as<Record>(),
         K::keyNotFound,
         {"items", "Index 0"},
         "No value associated with key CodingKeys(stringValue: \"count\", intValue: nil) "
         "(\"count\")."},
        {"wrong type",
         R"({"start":1,"items":[)" + item + R"(,{"name":"b","count":"2"}])" + rest,
         as<Record>(),
         K::typeMismatch,
         {"items", "Index 1", "count"},
         "Expected to decode Int but found a string instead."},
        {"null value",
         R"({"start":null,"items":[])" + rest,
         as<Record>(),
         K::valueNotFound,
         {"start"},
         "Cannot get value of type Double -- found null value instead"},
        {"fraction",
         R"({"start":1,"items":[{"name":"a","count":2.5}])" + rest,
         as<Record>(),
         K::dataCorrupted,
         {"items", "Index 0", "count"},
         "Parsed JSON number <2.5> does not fit in Int."},
        {"array for object",
         "[]",
         as<Item>(),
         K::typeMismatch,
         {},
         "Expected to decode Dictionary<String, Any> but found an array instead."},
        {"object for array",
         R"({"start":1,"items":{})" + rest,
         as<Record>(),
         K::typeMismatch,
         {"items"},
         "Expected to decode Array<Any> but found a dictionary instead."},
        {"null for object",
         "null",
         as<Item>(),
         K::valueNotFound,
         {},
         "Cannot get keyed decoding container -- found null value instead"},
        {"at end",
         "[1,2]",
         as<Triple>(),
         K::valueNotFound,
         {"Index 2"},
         "Unkeyed container is at end."},
        {"bad base64",
         R"({"start":1,"items":[],"main":)" + item + R"(,"totals":{},"blob":"@@"})",
         as<Record>(),
         K::dataCorrupted,
         {"blob"},
         "Encountered Data is not valid Base64."},
    };
    runDecodeCases(cases);

    try {
        JSONDecoder().decode<Record>(bytes("{"));
        FAIL();
    } catch (const DecodingError& error) {
        // The underlying error is held through a more general type, so the cast checks that it
        // really is an NSError before its domain and code are read.
        const auto* underlying =
            dynamic_cast<const NSError*>(error.context().underlyingError.get());
        // ASSERT leaves the test on failure, which keeps the lines below from dereferencing null.
        ASSERT_NE(underlying, nullptr);
        EXPECT_EQ(underlying->domain(), "NSCocoaErrorDomain");
        EXPECT_EQ(underlying->code(), 3840);
    }
}

TEST(JSONCoderTest, MissingKeyNamesTheKey) {
    try {
        JSONDecoder().decode<Item>(bytes(R"({"count":1})"));
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        // The key is optional on the error, so its presence is asserted before it is dereferenced.
        ASSERT_TRUE(error.key().has_value());
        EXPECT_EQ(error.key()->stringValue, "name");
        EXPECT_EQ(error.context().debugDescription,
                  "No value associated with key CodingKeys(stringValue: \"name\", intValue: nil) "
                  "(\"name\").");
    }
}

TEST(JSONCoderTest, DecodingIsStrictAboutTypes) {
    using K = DecodingError::Kind;
    // Nothing is converted between JSON types: 1 is not a bool, true is not an integer and "1" is
    // not a number. A number that is merely too large or negative for its target is dataCorrupted
    // instead. 9223372036854775808 is one more than the largest signed 64-bit value.
    runDecodeCases({
        {"bool from number",
         "1",
         as<bool>(),
         K::typeMismatch,
         {},
         "Expected to decode Bool but found number instead."},
        {"int from bool",
         "true",
         as<std::int64_t>(),
         K::typeMismatch,
         {},
         "Expected to decode Int but found bool instead."},
        {"double from text",
         "\"1\"",
         as<double>(),
         K::typeMismatch,
         {},
         "Expected to decode Double but found a string instead."},
        {"text from number",
         "1",
         as<std::string>(),
         K::typeMismatch,
         {},
         "Expected to decode String but found number instead."},
        {"int8 overflow",
         "300",
         as<std::int8_t>(),
         K::dataCorrupted,
         {},
         "Parsed JSON number <300> does not fit in Int8."},
        {"negative unsigned",
         "[-1]",
         as<std::vector<std::uint32_t>>(),
         K::dataCorrupted,
         {"Index 0"},
         "Parsed JSON number <-1> does not fit in UInt32."},
        {"int64 overflow",
         "9223372036854775808",
         as<std::int64_t>(),
         K::dataCorrupted,
         {},
         "Parsed JSON number <9223372036854775808> does not fit in Int."},
        {"huge as int",
         "1e19",
         as<std::int64_t>(),
         K::dataCorrupted,
         {},
         "Parsed JSON number <1e+19> does not fit in Int."},
        {"float overflow",
         "1e300",
         as<float>(),
         K::dataCorrupted,
         {},
         "Parsed JSON number <1e+300> does not fit in Float."},
    });
    JSONDecoder decoder;
    // What counts is the value, not the spelling: 1.0 and 1e2 are whole numbers, so they are
    // accepted as integers, unlike 2.5 in the malformed cases.
    EXPECT_EQ(decoder.decode<std::int64_t>(bytes("1.0")), 1);
    EXPECT_EQ(decoder.decode<std::int64_t>(bytes("1e2")), 100);
    EXPECT_EQ(decoder.decode<std::int64_t>(bytes("-9223372036854775808")),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(decoder.decode<double>(bytes("3")), 3.0);
    EXPECT_EQ(decoder.decode<float>(bytes("0.1")), 0.1f);
}

TEST(JSONCoderTest, ISO8601DatesAcceptZuluAndOffsets) {
    JSONDecoder decoder;
    decoder.dateDecodingStrategy = JSONDecoder::DateDecodingStrategy::iso8601;
    EXPECT_EQ(decoder.decode<Date>(bytes("\"2001-01-01T00:00:00Z\"")), Date(0));
    // The offset is subtracted to reach UTC: 01:30 at +01:30 is midnight.
    EXPECT_EQ(decoder.decode<Date>(bytes("\"2001-01-01T01:30:00+01:30\"")), Date(0));
    // Here the offset is negative and has no colon: 19:00 plus five hours is midnight of the next
    // day.
    EXPECT_EQ(decoder.decode<Date>(bytes("\"2000-12-31T19:00:00-0500\"")), Date(0));
    EXPECT_EQ(decoder.decode<Date>(bytes("\"2024-02-29T12:00:00Z\"")),
              Date::fromTimeIntervalSince1970(1709208000));
    std::vector<DecodeCase> cases;
    // The rows include a missing time, a missing zone, month 13, 29 February in a common year,
    // hour 24, a fraction of a second and trailing text.
    for (const char* bad :
         {"2001-01-01", "2001-01-01T00:00:00", "2001-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
          "2001-01-01T24:00:00Z", "2001-01-01T00:00:00.5Z", "2001-01-01T00:00:00Zjunk", ""}) {
        // The bad text is placed in a Window rather than decoded alone, so the error must also
        // carry the "startDate" path. The text itself serves as the row's name.
        cases.push_back({bad,
                         std::string(R"({"startDate":")") + bad + R"(","note":""})",
                         as<Window>(),
                         DecodingError::Kind::dataCorrupted,
                         {"startDate"},
                         "Expected date string to be ISO8601-formatted."});
    }
    // The JSON type is checked before the date format, so a number is a typeMismatch that names
    // String, not a malformed date.
    cases.push_back({"number",
                     R"({"startDate":0,"note":""})",
                     as<Window>(),
                     DecodingError::Kind::typeMismatch,
                     {"startDate"},
                     "Expected to decode String but found number instead."});
    runDecodeCases(cases, decoder);
}

// Nests a list n deep.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Asks for a list container and reads no elements, so the decode itself adds no recursion of its
// own and the nesting depth is a matter for the parser.
struct AnyList {
    void encode(Encoder&) const {}
    static AnyList decode(Decoder& decoder) {
        decoder.unkeyedContainer();
        return {};
    }
};

TEST(JSONCoderTest, DeepNestingIsRefusedWithoutCrashing) {
    JSONDecoder decoder;
    // The limit itself is allowed; the loop below starts at one level more.
    EXPECT_NO_THROW(decoder.decode<AnyList>(bytes(nested(JSONDecoder::kMaximumNestingDepth))));
    // A million levels would be likely to exhaust the stack of a parser that recursed without a
    // bound, so the refusal has to come from counting levels.
    for (int depth : {JSONDecoder::kMaximumNestingDepth + 1, 1000000}) {
        try {
            decoder.decode<AnyList>(bytes(nested(depth)));
            ADD_FAILURE() << depth << " levels decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.context().debugDescription, "The given data was not valid JSON.");
        }
    }
    // Objects count as levels too; open brackets inside strings do not.
    std::string objects;
    for (int i = 0; i < 600; ++i) objects += "{\"k\":";
    objects += "1" + std::string(600, '}');
    EXPECT_THROW(decoder.decode<AnyList>(bytes(objects)), DecodingError);
    // The 2000 brackets are characters of one string, so they must not count toward the depth.
    EXPECT_EQ(decoder.decode<std::string>(bytes("\"" + std::string(2000, '[') + "\"")),
              std::string(2000, '['));
}

TEST(JSONCoderTest, UnknownAndRepeatedKeysAndLargeObjects) {
    JSONDecoder decoder;
    // The unknown "extra" key is ignored together with the nested list and object inside it.
    const Item item =
        decoder.decode<Item>(bytes(R"({"extra":[1,{}],"name":"a","count":1,"count":2})"));
    EXPECT_EQ(item, (Item{"a", 2}));  // the last of a repeated key wins

    std::map<std::string, int> big;
    for (int i = 0; i < 2000; ++i) big["key" + std::to_string(i)] = i;
    const Data encoded = JSONEncoder().encode(big);
    // Two thousand distinct keys must all return with their own values, so lookup has to hold up
    // well beyond the handful of keys used elsewhere.
    EXPECT_EQ(decoder.decode<decltype(big)>(encoded), big);
    // Thirteen members with twelve distinct keys: the second "a" comes last, after eleven others,
    // and must replace the first value rather than add an entry.
    const auto repeated = decoder.decode<std::map<std::string, int>>(bytes(
        R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"a":13})"));
    EXPECT_EQ(repeated.size(), 12u);
    EXPECT_EQ(repeated.at("a"), 13);
}

// Keeps a nested container while its parent grows, and codes a base part under "super".
struct Derived {
    int base = 0;
    int own = 0;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        auto kept = c->nestedContainer("kept");
        // Adding fifty siblings makes the parent grow after the nested container was handed out.
        // The later write through kept must still land under "kept", so a container must not
        // depend on storage that moves.
        for (int i = 0; i < 50; ++i) c->encode(i, CodingKey("k" + std::to_string(i)));
        kept->encode(own, "own");
        auto super = c->superEncoder();
        super->container()->encode(base, "base");
        auto list = c->nestedUnkeyedContainer("list");
        // On a list, superEncoder appends an element instead of using a "super" key, so the result
        // is ["s"].
        list->superEncoder()->singleValueContainer()->encode(std::string("s"));
        // Encoding runs inside the test body's call, so an expectation placed here reports into
        // the running test.
        EXPECT_EQ(keysOf(kept->codingPath()), (std::vector<std::string>{"kept"}));
    }
    static Derived decode(Decoder& decoder) {
        auto c = decoder.container();
        Derived d;
        // Reads through a temporary nested container; the chain must finish in this statement,
        // before the temporary is destroyed.
        d.own = c->nestedContainer("kept")->decode<int>("own");
        auto super = c->superDecoder();
        EXPECT_EQ(keysOf(super->codingPath()), (std::vector<std::string>{"super"}));
        d.base = super->container()->decode<int>("base");
        return d;
    }
};

TEST(JSONCoderTest, ContainersStayValidAndSuperUsesItsKey) {
    const Data encoded = JSONEncoder().encode(Derived{1, 2});
    const std::string json = text(encoded);
    // Looks for fragments instead of comparing the whole text, because fifty numbered keys stand
    // between "kept" and "super".
    EXPECT_NE(json.find(R"("kept":{"own":2})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("super":{"base":1})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("list":["s"])"), std::string::npos) << json;
    const Derived back = JSONDecoder().decode<Derived>(encoded);
    EXPECT_EQ(back.base, 1);
    EXPECT_EQ(back.own, 2);
}

}  // namespace
}  // namespace platform
