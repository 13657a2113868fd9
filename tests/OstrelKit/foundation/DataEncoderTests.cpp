/*
 * Checks a coder that turns one value into bare bytes, with no type tag or length, and reads it
 * back. Numbers, text and data go straight through encode and decode. Records with their own
 * encode and decode methods reach the containers instead, as do the probes in encodeError and
 * decodeError, which run one operation inside a real encode or decode and return the error code it
 * raised. Single-value containers work; keyed and unkeyed ones can be obtained, but passing a
 * value through them raises an error, which the two long tables pin case by case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "OstrelKit/foundation/DataEncoder.h"
#include "platform/core/Date.h"

namespace ostrel {
namespace {

using platform::Data;
using platform::Decoder;
using platform::Encoder;

// The call is held as a function because the argument's static type picks the byte width, which a
// table of plain values would lose.
struct ByteCase {
    const char* name;
    std::function<Data()> encode;
    std::vector<std::uint8_t> bytes;
};

TEST(DataEncoderTest, WritesSingleValuesAsLittleEndianBytes) {
    DataEncoder encoder;
    // The width comes from the type and the lowest byte goes first: 258 is 0x0102 and gives 02 01,
    // while 513 as a 64-bit integer gives 01 02 and six zeros. Float 1 has the IEEE 754 bits
    // 3F800000, hence 00 00 80 3F. A present optional writes the same bytes as its plain value and
    // an absent one writes none, so the output does not tell the two kinds apart.
    const std::vector<ByteCase> cases = {
        {"true", [&] { return encoder.encode(true); }, {0x01}},
        {"false", [&] { return encoder.encode(false); }, {0x00}},
        {"Int8 -1", [&] { return encoder.encode(std::int8_t{-1}); }, {0xFF}},
        {"UInt8 200", [&] { return encoder.encode(std::uint8_t{200}); }, {0xC8}},
        {"Int16 -2", [&] { return encoder.encode(std::int16_t{-2}); }, {0xFE, 0xFF}},
        {"UInt16 258", [&] { return encoder.encode(std::uint16_t{258}); }, {0x02, 0x01}},
        {"Int32 -1", [&] { return encoder.encode(std::int32_t{-1}); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"UInt32 1", [&] { return encoder.encode(std::uint32_t{1}); }, {0x01, 0x00, 0x00, 0x00}},
        {"Int 513",
         [&] { return encoder.encode(std::int64_t{513}); },
         {0x01, 0x02, 0, 0, 0, 0, 0, 0}},
        {"UInt max",
         [&] { return encoder.encode(UINT64_MAX); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"Float 1", [&] { return encoder.encode(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"Double 1",
         [&] { return encoder.encode(1.0); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {"text", [&] { return encoder.encode(std::string("h\xC3\xA9")); }, {0x68, 0xC3, 0xA9}},
        {"empty text", [&] { return encoder.encode(std::string()); }, {}},
        {"data",
         [&] {
             return encoder.encode(Data{0, 1, 2});
         },
         {0, 1, 2}},
        {"no optional", [&] { return encoder.encode(std::optional<std::int64_t>()); }, {}},
        {"some optional",
         [&] { return encoder.encode(std::optional<std::int16_t>(-2)); },
         {0xFE, 0xFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.encode().bytes(), c.bytes) << c.name;
    }
}

TEST(DataDecoderTest, ReadsNumbersFromTheStartPaddingShortDataWithZeros) {
    DataDecoder decoder;
    // Missing high bytes count as zero, so 01 02 read as a 64-bit integer is 1 + 2 * 256 = 513.
    // Longer data is cut to the width of the type: FE FF 12 read as 16 bits uses FE FF, which is
    // -2.
    EXPECT_EQ(decoder.decode<std::int64_t>(Data{0x01, 0x02}), 513);
    EXPECT_EQ(decoder.decode<std::int64_t>(Data{}), 0);
    EXPECT_EQ(decoder.decode<std::uint8_t>(Data{0x07, 0x08}), 7);  // trailing bytes ignored
    EXPECT_EQ(decoder.decode<std::int16_t>(Data{0xFE, 0xFF, 0x12}), -2);
    EXPECT_EQ(decoder.decode<std::uint32_t>(Data{0x01, 0x00, 0x00, 0x00}), 1u);
    EXPECT_EQ(decoder.decode<double>(Data{}), 0.0);
    EXPECT_EQ(decoder.decode<float>(Data{0x00, 0x00, 0x80, 0x3F}), 1.0f);
    // A Bool is the lowest bit of the first byte.
    EXPECT_FALSE(decoder.decode<bool>(Data{0x02}));
    EXPECT_TRUE(decoder.decode<bool>(Data{0x03}));
    EXPECT_FALSE(decoder.decode<bool>(Data{}));
    // Nothing reads as nil, so an optional number from empty data is 0, not absent.
    EXPECT_EQ(decoder.decode<std::optional<std::int64_t>>(Data{}), std::optional<std::int64_t>(0));
}

TEST(DataCoderTest, TextAndDataRoundTrip) {
    DataEncoder encoder;
    DataDecoder decoder;
    for (const std::string text : {"", "plain", "caf\xC3\xA9 \xF0\x9F\x8D\xB3"}) {
        EXPECT_EQ(decoder.decode<std::string>(encoder.encode(text)), text);
    }
    std::vector<std::uint8_t> big(100000);
    // Since 7 and 256 have no common factor, the low bytes run through all 256 values before
    // repeating, so each byte value occurs in the large block.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    for (const Data& data : {Data{}, Data{0xFF}, Data(big)}) {
        EXPECT_EQ(decoder.decode<Data>(encoder.encode(data)), data);
    }
    for (double value : {0.0, -0.0, 1.5, -1e300, HUGE_VAL}) {
        EXPECT_EQ(decoder.decode<double>(encoder.encode(value)), value);
    }
    // NaN is not equal to itself, so the comparison in the loop could not check it.
    EXPECT_TRUE(std::isnan(decoder.decode<double>(encoder.encode(std::nan("")))));
}

TEST(DataDecoderTest, InvalidUtf8IsAnUnsupportedValue) {
    DataDecoder decoder;
    // Four ways to be invalid: a byte UTF-8 never uses, a lead byte with nothing after it, an
    // encoded surrogate (U+D800), and a two-byte form of U+0000, longer than allowed. ADD_FAILURE
    // catches a decode that returns normally, which would otherwise pass unnoticed.
    for (const Data& bad : {Data{0xFF}, Data{0xC3}, Data{0xED, 0xA0, 0x80}, Data{0xC0, 0x80}}) {
        try {
            decoder.decode<std::string>(bad);
            ADD_FAILURE() << "decoded invalid UTF-8";
        } catch (const DataDecoder::Error& error) {
            EXPECT_EQ(error, DataDecoder::Error::unsupportedValue);
        }
    }
}

// --- records that need containers ---------------------------------------------------------

struct Named {
    std::int64_t a = 0;
    // The number is written under a key whatever its value, which the encoder refuses; decode asks
    // for the same key and is refused too.
    void encode(Encoder& encoder) const { encoder.container()->encode(a, "a"); }
    static Named decode(Decoder& decoder) {
        return Named{decoder.container()->decode<std::int64_t>("a")};
    }
};

// Keyed like Named, but built on the IfPresent calls, which write nothing for an absent value and
// read as absent. With both members empty it encodes to no bytes; a member holding a value would
// raise the same error as Named.
struct AllOptional {
    std::optional<std::int64_t> a;
    std::optional<std::string> b;
    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encodeIfPresent(a, "a");
        c->encodeIfPresent(b, "b");
    }
    static AllOptional decode(Decoder& decoder) {
        auto c = decoder.container();
        return {c->decodeIfPresent<std::int64_t>("a"), c->decodeIfPresent<std::string>("b")};
    }
};

struct Empty {
    void encode(Encoder& encoder) const { encoder.container(); }
    static Empty decode(Decoder& decoder) {
        decoder.container();
        return {};
    }
};

// The later write replaces the earlier one, so the result is the text alone, without a leading 01.
struct TwoValues {
    void encode(Encoder& encoder) const {
        auto c = encoder.singleValueContainer();
        c->encode(std::int8_t{1});
        c->encode(std::string("second"));
    }
};

// Runs one container operation against the encoder and reports the error it threw.
std::optional<DataEncoder::Error::Code> encodeError(const std::function<void(Encoder&)>& body) {
    // A local struct cannot use the enclosing function's parameters, so the operation travels as a
    // pointer in the probe. The pointer stays valid because the encoding ends before this function
    // returns.
    struct Probe {
        const std::function<void(Encoder&)>* body;
        void encode(Encoder& encoder) const { (*body)(encoder); }
        static Probe decode(Decoder&) { return {}; }
    };
    try {
        DataEncoder().encode(Probe{&body});
    } catch (const DataEncoder::Error& error) {
        return error.code();
    }
    // Absent means that no DataEncoder::Error was raised. Other exceptions are not caught and fail
    // the calling test.
    return std::nullopt;
}

std::optional<DataDecoder::Error::Code> decodeError(const std::function<void(Decoder&)>& body) {
    // decode is static and makes the Probe itself, so no instance can carry the operation as in
    // encodeError. A local struct may use a thread_local variable of the enclosing function, and
    // this one passes the pointer in. It must be set before decoding starts; it keeps its old
    // value on return, so each call sets it again.
    thread_local const std::function<void(Decoder&)>* current = nullptr;
    struct Probe {
        void encode(Encoder&) const {}
        static Probe decode(Decoder& decoder) {
            (*current)(decoder);
            return {};
        }
    };
    current = &body;
    try {
        // The decoding table depends on these bytes: the first alone reads as 1, the first two as
        // the 16-bit number 0x0201, and all three as the data value.
        DataDecoder().decode<Probe>(Data{1, 2, 3});
    } catch (const DataDecoder::Error& error) {
        return error.code();
    }
    return std::nullopt;
}

// The nil comes last and wipes out the 7, so the result is empty, not eight bytes.
struct ValueThenNil {
    void encode(Encoder& encoder) const {
        auto c = encoder.singleValueContainer();
        c->encode(std::int64_t{7});
        c->encodeNil();
    }
};

// In this order the nil leaves no trace, and the 16-bit 1 gives 01 00.
struct NilThenValue {
    void encode(Encoder& encoder) const {
        auto c = encoder.singleValueContainer();
        c->encodeNil();
        c->encode(std::uint16_t{1});
    }
};

TEST(DataEncoderTest, RecordsWithoutSingleValuesAreRefusedOrEmpty) {
    try {
        DataEncoder().encode(Named{3});
        ADD_FAILURE() << "a keyed record encoded";
    } catch (const DataEncoder::Error& error) {
        EXPECT_EQ(error, DataEncoder::Error::unsupportedContainerType);
    }
    // Only the last single write counts, a nil included.
    EXPECT_TRUE(DataEncoder().encode(ValueThenNil{}).empty());
    EXPECT_EQ(DataEncoder().encode(NilThenValue{}), (Data{0x01, 0x00}));
    EXPECT_EQ(DataEncoder().encode(Empty{}).size(), 0u);
    EXPECT_EQ(DataEncoder().encode(TwoValues{}), Data::fromString("second"));
    EXPECT_EQ(DataEncoder().encode(AllOptional{}).size(), 0u);

    // The bytes play no part here: decodeIfPresent finds neither key, so both members are absent
    // and no error is raised.
    const auto decoded = DataDecoder().decode<AllOptional>(Data::fromString("anything"));
    EXPECT_FALSE(decoded.a);
    EXPECT_FALSE(decoded.b);
    try {
        DataDecoder().decode<Named>(Data{1});
        ADD_FAILURE() << "a keyed record decoded";
    } catch (const DataDecoder::Error& error) {
        EXPECT_EQ(error, DataDecoder::Error::unsupportedContainerType);
    }
}

TEST(DataEncoderTest, DatesEncodeThemselvesAtTopLevelButNotThroughTheGenericWrite) {
    const platform::Date date(123.5);
    // At the top level a date gives the same bytes as the number it was built from. The generic
    // write and read of a single-value container do not take that route, and refuse the date as an
    // unsupported value.
    EXPECT_EQ(DataEncoder().encode(date), DataEncoder().encode(123.5));
    EXPECT_EQ(DataDecoder().decode<platform::Date>(DataEncoder().encode(date)), date);
    EXPECT_EQ(encodeError([&](Encoder& e) { e.singleValueContainer()->encode(date); }),
              DataEncoder::Error::unsupportedValue);
    EXPECT_EQ(decodeError([](Decoder& d) { d.singleValueContainer()->decode<platform::Date>(); }),
              DataDecoder::Error::unsupportedValue);
    // A data value passes through the generic paths unchanged.
    EXPECT_EQ(encodeError([](Encoder& e) { e.singleValueContainer()->encode(Data{1}); }),
              std::nullopt);
    EXPECT_EQ(decodeError([](Decoder& d) {
                  EXPECT_EQ(d.singleValueContainer()->decode<Data>(), (Data{1, 2, 3}));
              }),
              std::nullopt);
}

TEST(DataEncoderTest, UnsupportedEncodingContainersOperationByOperation) {
    using Code = DataEncoder::Error::Code;
    const auto container = Code::unsupportedContainerType;
    const auto value = Code::unsupportedValue;
    struct Case {
        const char* operation;
        std::function<void(Encoder&)> body;
        std::optional<Code> expected;
    };
    // Passing a value is what fails, a nil included: an absent optional or an empty list gets
    // through, while the same call with content raises an error. The code depends on the path. A
    // generic value such as Data gives unsupportedContainerType in a keyed container but
    // unsupportedValue in an unkeyed one, even one nested in a keyed container. A super encoder
    // leads back to a working single-value container; asked for with a key, or from an unkeyed
    // container, it is the very encoder the probe received.
    const std::vector<Case> cases = {
        {"keyed encodeNil", [](Encoder& e) { e.container()->encodeNil("k"); }, container},
        {"keyed Bool", [](Encoder& e) { e.container()->encode(true, "k"); }, container},
        {"keyed text", [](Encoder& e) { e.container()->encode("t", "k"); }, container},
        {"keyed UInt16", [](Encoder& e) { e.container()->encode(std::uint16_t{1}, "k"); },
         container},
        {"keyed generic", [](Encoder& e) { e.container()->encode(Data{1}, "k"); }, container},
        {"keyed encodeIfPresent none",
         [](Encoder& e) { e.container()->encodeIfPresent(std::optional<int>(), "k"); },
         std::nullopt},
        {"keyed encodeIfPresent some",
         [](Encoder& e) { e.container()->encodeIfPresent(std::optional<int>(1), "k"); }, container},
        {"keyed nested keyed",
         [](Encoder& e) { e.container()->nestedContainer("k")->encode(1, "j"); }, container},
        {"keyed nested unkeyed",
         [](Encoder& e) { e.container()->nestedUnkeyedContainer("k")->encode(Data{}); }, value},
        {"keyed superEncoder writes",
         [](Encoder& e) { e.container()->superEncoder()->singleValueContainer()->encode(1); },
         std::nullopt},
        {"keyed superEncoder(forKey:) is the parent",
         [](Encoder& e) { EXPECT_EQ(e.container()->superEncoder("k").get(), &e); }, std::nullopt},
        {"unkeyed count", [](Encoder& e) { EXPECT_EQ(e.unkeyedContainer()->count(), 0); },
         std::nullopt},
        {"unkeyed encodeNil", [](Encoder& e) { e.unkeyedContainer()->encodeNil(); }, container},
        {"unkeyed Double", [](Encoder& e) { e.unkeyedContainer()->encode(1.0); }, container},
        {"unkeyed Float", [](Encoder& e) { e.unkeyedContainer()->encode(1.0f); }, container},
        {"unkeyed text", [](Encoder& e) { e.unkeyedContainer()->encode(std::string("t")); },
         container},
        {"unkeyed Int64", [](Encoder& e) { e.unkeyedContainer()->encode(std::int64_t{1}); },
         container},
        {"unkeyed generic", [](Encoder& e) { e.unkeyedContainer()->encode(Data{1}); }, value},
        {"unkeyed conditional", [](Encoder& e) { e.unkeyedContainer()->encodeConditional(Data{}); },
         value},
        {"unkeyed contents of empty",
         [](Encoder& e) { e.unkeyedContainer()->encodeContentsOf(std::vector<int>{}); },
         std::nullopt},
        {"unkeyed contents of two",
         [](Encoder& e) {
             e.unkeyedContainer()->encodeContentsOf(std::vector<int>{1, 2});
         },
         container},
        {"unkeyed nested keyed",
         [](Encoder& e) { e.unkeyedContainer()->nestedContainer()->encodeNil("k"); }, container},
        {"unkeyed nested unkeyed",
         [](Encoder& e) { e.unkeyedContainer()->nestedUnkeyedContainer()->encodeNil(); },
         container},
        {"unkeyed superEncoder is the parent",
         [](Encoder& e) { EXPECT_EQ(e.unkeyedContainer()->superEncoder().get(), &e); },
         std::nullopt},
        {"asking for containers alone is no error",
         [](Encoder& e) {
             e.container();
             e.unkeyedContainer();
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeError(c.body), c.expected) << c.operation;
    }
}

TEST(DataDecoderTest, UnsupportedDecodingContainersOperationByOperation) {
    using Code = DataDecoder::Error::Code;
    const auto container = Code::unsupportedContainerType;
    struct Case {
        const char* operation;
        std::function<void(Decoder&)> body;
        std::optional<Code> expected;
    };
    // Questions about the content are answered as for an empty container, so decodeIfPresent gives
    // an absent value, while a direct decode or decodeNil raises an error. Unlike in encoding, a
    // generic value from an unkeyed container gives unsupportedContainerType too.
    const std::vector<Case> cases = {
        {"keyed allKeys and contains",
         [](Decoder& d) {
             auto c = d.container();
             EXPECT_TRUE(c->allKeys().empty());
             EXPECT_FALSE(c->contains("a"));
         },
         std::nullopt},
        {"keyed decodeNil", [](Decoder& d) { d.container()->decodeNil("k"); }, container},
        {"keyed Bool", [](Decoder& d) { d.container()->decode<bool>("k"); }, container},
        {"keyed text", [](Decoder& d) { d.container()->decode<std::string>("k"); }, container},
        {"keyed generic", [](Decoder& d) { d.container()->decode<Data>("k"); }, container},
        {"keyed decodeIfPresent",
         [](Decoder& d) { EXPECT_FALSE(d.container()->decodeIfPresent<int>("k")); }, std::nullopt},
        {"keyed nested", [](Decoder& d) { d.container()->nestedContainer("k")->decode<int>("j"); },
         container},
        {"keyed nested unkeyed",
         [](Decoder& d) { d.container()->nestedUnkeyedContainer("k")->decode<int>(); }, container},
        {"keyed superDecoder reads the same data",
         [](Decoder& d) {
             EXPECT_EQ(
                 d.container()->superDecoder()->singleValueContainer()->decode<std::uint8_t>(), 1);
             // The one-byte read just before has used nothing up: this super decoder starts at the
             // first byte again, so all three bytes are there.
             EXPECT_EQ(d.container()->superDecoder("k")->singleValueContainer()->decode<Data>(),
                       (Data{1, 2, 3}));
         },
         std::nullopt},
        {"unkeyed count, isAtEnd, currentIndex",
         [](Decoder& d) {
             auto c = d.unkeyedContainer();
             // A loop that runs up to count or until isAtEnd makes no read, and so meets no error.
             EXPECT_EQ(c->count(), std::optional<int>(0));
             EXPECT_TRUE(c->isAtEnd());
             EXPECT_EQ(c->currentIndex(), 0);
         },
         std::nullopt},
        {"unkeyed decodeNil", [](Decoder& d) { d.unkeyedContainer()->decodeNil(); }, container},
        {"unkeyed Int32", [](Decoder& d) { d.unkeyedContainer()->decode<std::int32_t>(); },
         container},
        {"unkeyed generic", [](Decoder& d) { d.unkeyedContainer()->decode<Data>(); }, container},
        {"unkeyed decodeIfPresent",
         [](Decoder& d) { EXPECT_FALSE(d.unkeyedContainer()->decodeIfPresent<double>()); },
         std::nullopt},
        {"unkeyed nested",
         [](Decoder& d) { d.unkeyedContainer()->nestedContainer()->decodeNil("k"); }, container},
        {"unkeyed nested unkeyed",
         [](Decoder& d) { d.unkeyedContainer()->nestedUnkeyedContainer()->decodeNil(); },
         container},
        {"unkeyed superDecoder",
         [](Decoder& d) {
             EXPECT_EQ(d.unkeyedContainer()
                           ->superDecoder()
                           ->singleValueContainer()
                           ->decode<std::uint16_t>(),
                       0x0201);
         },
         std::nullopt},
        {"single decodeNil is false",
         [](Decoder& d) { EXPECT_FALSE(d.singleValueContainer()->decodeNil()); }, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeError(c.body), c.expected) << c.operation;
    }
}

TEST(DataCoderErrorTest, ErrorsAreEquatableEnumerationCasesWithoutText) {
    const DataEncoder::Error a = DataEncoder::Error::unsupportedValue;
    EXPECT_EQ(a, DataEncoder::Error(DataEncoder::Error::unsupportedValue));
    EXPECT_FALSE(a == DataEncoder::Error::unsupportedContainerType);
    EXPECT_EQ(a.typeKind(), platform::TypeKind::enumeration);
    // The text form is the bare case name, and there is no separate description for a caller to
    // show.
    EXPECT_EQ(a.textualForm(), "unsupportedValue");
    EXPECT_EQ(a.errorDescription(), std::nullopt);
}

}  // namespace
}  // namespace ostrel
