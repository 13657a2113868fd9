/*
 * Tests property list reading and writing at two levels: PropertyListSerialization, which turns
 * PropertyListValue trees into binary or XML bytes and back, and then PropertyListEncoder and
 * PropertyListDecoder, which carry C++ types over those bytes. everyType and sampleRecord supply
 * the values for round trips, and BinaryBuilder assembles binary files piece by piece so that
 * damaged or unusual ones can be made. expectCorrupt and decodeError turn a refused input into
 * something to compare. The tests share no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/PropertyList.h"
#include "platform/coding/PropertyListDecoder.h"
#include "platform/coding/PropertyListEncoder.h"

namespace platform {
namespace {

// Direct reads and reads through the decoder are both compared with this text, so the two levels
// have to report bad bytes in the same words.
constexpr const char* kCorrupt = "The given data was not a valid property list.";

// Expects the bytes to be refused as corrupt, with the platform's text.
void expectCorrupt(const Data& data, const std::string& label) {
    try {
        PropertyListSerialization::propertyList(data);
        ADD_FAILURE() << label << ": accepted";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << label;
        EXPECT_EQ(error.context().debugDescription, kCorrupt) << label;
        EXPECT_TRUE(error.context().codingPath.empty()) << label;
    }
}

// Builds a dictionary that has to survive both formats unchanged. The date is a whole number of
// seconds because XML drops fractions, and the reals are finite because XML refuses the others;
// the binary test adds such values itself. The integers reach both ends of the signed 64-bit
// range, and 5e-324 is the smallest positive double.
PropertyListValue everyType() {
    PropertyListDictionary nested{{"empty array", PropertyListArray{}},
                                  {"empty dict", PropertyListDictionary{}},
                                  {"", "empty key"}};
    return PropertyListDictionary{
        {"bool", true},
        {"false", false},
        {"int", std::int64_t{42}},
        {"negative", std::int64_t{-7}},
        {"wide", std::int64_t{1} << 40},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"max", std::numeric_limits<std::int64_t>::max()},
        {"real", 0.1},
        {"whole real", 16.0},
        {"tiny", 5e-324},
        {"ascii", "plain & <tagged> text"},
        {"unicode", "Fasten \xF0\x9F\x8D\x8E \xC3\xA9t\xC3\xA9"},
        {"empty", ""},
        {"data", Data{0, 1, 2, 0xFF}},
        {"long data", Data(std::vector<std::uint8_t>(200, 0xAB))},
        {"empty data", Data{}},
        {"date", Date(-12345.0)},
        {"array", PropertyListArray{1, "two", 3.5, PropertyListArray{PropertyListArray{}}}},
        {"nested", nested},
    };
}

TEST(PropertyListSerialization, BinaryRoundTripKeepsEveryTypeExactly) {
    PropertyListValue value = everyType();
    auto& dict = *value.get<PropertyListDictionary>();
    dict["date"] = Date(123456789.123456789);  // binary dates keep every bit of the double
    dict["distant"] = Date::distantFuture();
    dict["nan"] = std::numeric_limits<double>::quiet_NaN();
    dict["inf"] = -std::numeric_limits<double>::infinity();
    const Data bytes = PropertyListSerialization::data(value, PropertyListFormat::binary);
    ASSERT_EQ(bytes.stringView().substr(0, 8), "bplist00");
    // Starts as the other format, so the check after the read shows that the call filled it in.
    PropertyListFormat format = PropertyListFormat::xml;
    PropertyListValue back = PropertyListSerialization::propertyList(bytes, &format);
    EXPECT_EQ(format, PropertyListFormat::binary);
    auto& backDict = *back.get<PropertyListDictionary>();
    // NaN is unequal to itself, so one NaN entry would make the whole trees compare unequal. It is
    // checked on its own and then removed from both sides.
    EXPECT_TRUE(std::isnan(*backDict["nan"].get<double>()));
    backDict.erase("nan");
    dict.erase("nan");
    EXPECT_EQ(back, value);
}

TEST(PropertyListSerialization, XMLRoundTripKeepsEveryType) {
    const PropertyListValue value = everyType();
    const Data bytes = PropertyListSerialization::data(value, PropertyListFormat::xml);
    PropertyListFormat format = PropertyListFormat::binary;
    EXPECT_EQ(PropertyListSerialization::propertyList(bytes, &format), value);
    EXPECT_EQ(format, PropertyListFormat::xml);
}

TEST(PropertyListSerialization, TopLevelScalarsRoundTripInBothForms) {
    const std::vector<PropertyListValue> values = {
        true, std::int64_t{-1}, 2.5, "text", Data{9}, Date(0), PropertyListArray{}};
    for (const auto& value : values) {
        for (auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
            EXPECT_EQ(PropertyListSerialization::propertyList(
                          PropertyListSerialization::data(value, format)),
                      value);
        }
    }
}

TEST(PropertyListSerialization, XMLIsLaidOutAsThePlatformWritesIt) {
    // The entries are given as a, d, t, s, e and expected as a, d, e, s, t: keys are written in
    // sorted order. Date(-4.75) lies 4.75 seconds before the start of 2001 and is rounded down to
    // -5, giving 23:59:55 rather than 23:59:56. The real 16.0 loses its decimal point but keeps
    // the real element, so it still reads back as a real.
    const PropertyListValue value = PropertyListDictionary{
        {"a", PropertyListArray{true, std::int64_t{-5}, 0.5, 16.0}},
        {"d", Data::fromString("hello")},
        {"t", Date(-4.75)},
        {"s", "x<y & z"},
        {"e", PropertyListDictionary{}},
    };
    const std::string xml(
        PropertyListSerialization::data(value, PropertyListFormat::xml).stringView());
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>a</key>\n"
              "\t<array>\n"
              "\t\t<true/>\n"
              "\t\t<integer>-5</integer>\n"
              "\t\t<real>0.5</real>\n"
              "\t\t<real>16</real>\n"
              "\t</array>\n"
              "\t<key>d</key>\n"
              "\t<data>\n"
              "\taGVsbG8=\n"
              "\t</data>\n"
              "\t<key>e</key>\n"
              "\t<dict/>\n"
              "\t<key>s</key>\n"
              "\t<string>x&lt;y &amp; z</string>\n"
              "\t<key>t</key>\n"
              "\t<date>2000-12-31T23:59:55Z</date>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(PropertyListSerialization, XMLDatesAreWholeSecondsOverTheFullRange) {
    // Only the last number has a fraction: 1e10 + 0.75 has to come back as 1e10. The others are
    // whole, so flooring leaves them alone, and the negative ones lie before the start of 2001,
    // where dates count from.
    for (double seconds : {0.0, -978307200.0, 63113904000.0, -63114076800.0, 1e10 + 0.75}) {
        const Data xml = PropertyListSerialization::data(Date(seconds), PropertyListFormat::xml);
        EXPECT_EQ(*PropertyListSerialization::propertyList(xml).get<Date>(),
                  Date(std::floor(seconds)))
            << seconds;
    }
    const Data epoch = PropertyListSerialization::data(Date(-978307200.0), PropertyListFormat::xml);
    EXPECT_NE(epoch.stringView().find("<date>1970-01-01T00:00:00Z</date>"), std::string_view::npos);
}

TEST(PropertyListSerialization, XMLRefusesNonFiniteRealsAndBadText) {
    // The byte 0xFF never occurs in UTF-8, and placing it inside an array shows that text is
    // checked below the root too.
    for (const PropertyListValue& value :
         {PropertyListValue(std::numeric_limits<double>::quiet_NaN()),
          PropertyListValue(std::numeric_limits<double>::infinity()),
          PropertyListValue(PropertyListArray{std::string("\xFF")})}) {
        EXPECT_THROW(PropertyListSerialization::data(value, PropertyListFormat::xml),
                     EncodingError);
    }
    // Binary has room for non-finite reals, but text must be valid in both formats: 0xC3 opens a
    // two-byte sequence and nothing follows it.
    EXPECT_THROW(
        PropertyListSerialization::data(std::string("bad \xC3"), PropertyListFormat::binary),
        EncodingError);
}

TEST(PropertyListSerialization, ReadsXMLTheWayOtherWritersSpellIt) {
    // The input opens with a byte order mark, a comment and a document type with an internal
    // subset, which have to be passed over before the root. Inside, the text of a string may be
    // split between a CDATA section and plain characters, and both parts are joined.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
        "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]>\n<plist version='1.0'><dict>"
        "<key>cdata</key><string><![CDATA[<raw> & ]]>tail</string>"
        "<key>entities</key><string>&lt;&#65;&#x1F34E;&quot;&apos;&gt;&amp;</string>"
        "<key>hex</key><integer>0x1F</integer>"
        "<key>plus</key><integer>+3</integer>"
        "<key>inf</key><real>-infinity</real>"
        "<key>fraction</key><date>2001-01-01T00:00:01.5Z</date>"
        "<key>wrapped</key><data>\n\taGVs\n\tbG8=\n</data>"
        "<key>empty</key><string/>"
        "<key>dup</key><integer>1</integer><key>dup</key><integer>2</integer>"
        "</dict></plist>\n";
    const PropertyListValue value = PropertyListSerialization::propertyList(Data::fromString(xml));
    const auto& dict = *value.get<PropertyListDictionary>();
    EXPECT_EQ(dict.at("cdata"), PropertyListValue("<raw> & tail"));
    EXPECT_EQ(dict.at("entities"), PropertyListValue("<A\xF0\x9F\x8D\x8E\"'>&"));
    EXPECT_EQ(dict.at("hex"), PropertyListValue(std::int64_t{31}));
    EXPECT_EQ(dict.at("plus"), PropertyListValue(std::int64_t{3}));
    EXPECT_EQ(dict.at("inf"), PropertyListValue(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(dict.at("fraction"), PropertyListValue(Date(1.5)));
    // Line breaks and tabs inside the element are skipped, so aGVs and bG8= are decoded as the
    // single text aGVsbG8=, which is hello.
    EXPECT_EQ(dict.at("wrapped"), PropertyListValue(Data::fromString("hello")));
    EXPECT_EQ(dict.at("empty"), PropertyListValue(""));
    EXPECT_EQ(dict.at("dup"), PropertyListValue(std::int64_t{2}));
    // A bare value without the plist element.
    EXPECT_EQ(PropertyListSerialization::propertyList(Data::fromString("<integer>7</integer>")),
              PropertyListValue(std::int64_t{7}));
}

TEST(PropertyListSerialization, MalformedXMLIsCorrupt) {
    // Each pair is a label for the failure message and a document to refuse. The integer limits
    // are tested one step outside: the largest signed 64-bit value ends in 807, so the same number
    // ending in 808 is refused, and 18446744073709551615 is refused although it would fit an
    // unsigned one. In the UTF-8 case 0xC3 needs a following byte from 0x80 to 0xBF, and 0x28 is
    // not one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"only whitespace", "  \n"},
        {"json", "{\"a\": 1}"},
        {"unclosed plist", "<plist><dict/>"},
        {"unclosed dict", "<plist><dict><key>a</key><true/>"},
        {"mismatched close", "<plist><array></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><true/></dict></plist>"},
        {"key outside dict", "<plist><key>a</key></plist>"},
        {"unknown element", "<plist><thing/></plist>"},
        {"two roots", "<plist><true/><false/></plist>"},
        {"trailing garbage", "<plist><true/></plist>junk"},
        {"empty plist", "<plist></plist>"},
        {"integer text", "<plist><integer>12a</integer></plist>"},
        {"integer empty", "<plist><integer/></plist>"},
        {"integer too big", "<plist><integer>9223372036854775808</integer></plist>"},
        {"integer too small", "<plist><integer>-9223372036854775809</integer></plist>"},
        {"unsigned past signed", "<plist><integer>18446744073709551615</integer></plist>"},
        {"real text", "<plist><real>1.5.2</real></plist>"},
        {"bad date", "<plist><date>2001-13-01T00:00:00Z</date></plist>"},
        {"february 30", "<plist><date>2001-02-30T00:00:00Z</date></plist>"},
        {"date without zone", "<plist><date>2001-01-01T00:00:00</date></plist>"},
        {"bad base64", "<plist><data>a$==</data></plist>"},
        {"unknown entity", "<plist><string>&nbsp;</string></plist>"},
        {"nul character reference", "<plist><string>&#0;</string></plist>"},
        {"surrogate reference", "<plist><string>&#xD800;</string></plist>"},
        {"unterminated entity", "<plist><string>&amp</string></plist>"},
        {"element in string", "<plist><string>a<b/></string></plist>"},
        {"true with text", "<plist><true>yes</true></plist>"},
        {"invalid utf-8", "<plist><string>\xC3\x28</string></plist>"},
        {"unterminated comment", "<plist><!-- <true/></plist>"},
        {"unterminated tag", "<plist><true"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</ke"},
    };
    for (const auto& [label, text] : cases) expectCorrupt(Data::fromString(text), label);
}

TEST(PropertyListSerialization, DeepXMLIsRefusedWithoutRecursion) {
    std::string deep = "<plist>";
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    // These arrays are never closed, so the text is malformed as well as too deep; the form closed
    // below is well-formed and leaves depth as the only ground for refusal.
    expectCorrupt(Data::fromString(deep), "100000 open arrays");
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    deep += "</plist>";
    expectCorrupt(Data::fromString(deep), "100000 nested arrays");

    // Exactly at the bound still reads.
    std::string atBound = "<plist>";
    // Nests kMaximumDepth dictionaries with a scalar in the innermost, which must not count as one
    // level more.
    for (int i = 0; i < PropertyListSerialization::kMaximumDepth; ++i)
        atBound += "<dict><key>k</key>";
    atBound += "<true/>";
    for (int i = 0; i < PropertyListSerialization::kMaximumDepth; ++i) atBound += "</dict>";
    atBound += "</plist>";
    EXPECT_NO_THROW(PropertyListSerialization::propertyList(Data::fromString(atBound)));
}

// ---------------------------------------------------------------------------------------
// Hand-made binary plists.

struct BinaryBuilder {
    // The header is eight bytes long, so the first object added starts at offset 8.
    std::vector<std::uint8_t> bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    // Position of each object from the start of the file, indexed by object number. finish writes
    // it out as the offset table.
    std::vector<std::uint64_t> offsets;
    // Widths in bytes of an offset table entry and of an object reference. ref reads refSize while
    // objects are being added, so it has to be settled before the first container; tests that
    // spell references by hand rely on 4.
    std::uint8_t offsetSize = 4;
    std::uint8_t refSize = 4;

    // Adds one object's bytes and returns its number.
    std::uint64_t add(std::vector<std::uint8_t> object) {
        offsets.push_back(bytes.size());
        bytes.insert(bytes.end(), object.begin(), object.end());
        return offsets.size() - 1;
    }
    // Appends the low width bytes of v, highest first, as the format is big-endian. With v =
    // 0x0102 and width 4 it adds 00 00 01 02.
    static void put(std::vector<std::uint8_t>& out, std::uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The number is not checked against the objects added so far, which lets a test refer to the
    // object being built, to one added later or to none at all.
    std::vector<std::uint8_t> ref(std::uint64_t object) const {
        std::vector<std::uint8_t> out;
        put(out, object, refSize);
        return out;
    }
    // Completes the file: header and objects, then the offset table, then a 32-byte trailer of six
    // zero bytes, the two widths, and the object count, top object and table position in eight
    // bytes each. The overrides replace only the number in the trailer and leave the real table
    // where it is, which is how false counts and positions are made. Works on a copy, so one
    // builder can be finished several times.
    Data finish(std::uint64_t top, std::optional<std::uint64_t> countOverride = std::nullopt,
                std::optional<std::uint64_t> tableOverride = std::nullopt) const {
        std::vector<std::uint8_t> out = bytes;
        const std::uint64_t table = out.size();
        for (auto o : offsets) put(out, o, offsetSize);
        out.insert(out.end(), 6, 0);
        out.push_back(offsetSize);
        out.push_back(refSize);
        put(out, countOverride.value_or(offsets.size()), 8);
        put(out, top, 8);
        put(out, tableOverride.value_or(table), 8);
        return Data(std::move(out));
    }
};

// Encodes an array object. The low four bits of the marker hold the count up to 14; the value 15
// says that the count follows as an integer object, here 0x12 with four bytes. With the default
// refSize two references give 0xA2 and then eight bytes, while twenty put AF 12 00 00 00 14 before
// the references.
std::vector<std::uint8_t> arrayOf(const BinaryBuilder& b, std::vector<std::uint64_t> refs) {
    std::vector<std::uint8_t> out{
        static_cast<std::uint8_t>(0xA0 | std::min<std::size_t>(refs.size(), 15))};
    if (refs.size() >= 15) {
        out.back() = 0xAF;
        out.push_back(0x12);
        BinaryBuilder::put(out, refs.size(), 4);
    }
    for (auto r : refs) {
        auto bytes = b.ref(r);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

TEST(PropertyListSerialization, ReadsHandMadeBinary) {
    BinaryBuilder b;
    const auto key = b.add({0x51, 'k'});
    // The count of 2 is in UTF-16 units, not characters: 0xD83C and 0xDF4E are a surrogate pair
    // for U+1F34E, which becomes the four UTF-8 bytes in the expected array.
    const auto utf16 = b.add({0x62, 0xD8, 0x3C, 0xDF, 0x4E});  // one astral character
    // The low four bits give the width as a power of two, so 0x14 is a sixteen-byte integer. Its
    // high half is zero, so it fits in 64 bits and reads as 5.
    const auto wide = b.add({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
    const auto small = b.add({0x11, 0x01, 0x00});
    const auto single = b.add({0x22, 0x3F, 0xC0, 0x00, 0x00});
    const auto shared = b.add({0x09});
    // shared is listed twice, so one stored object must yield two separate entries in the result.
    const auto array = b.add(arrayOf(b, {utf16, wide, small, single, shared, shared}));
    // One key-value pair: a dictionary lists its key references first and its value references
    // after them.
    std::vector<std::uint8_t> dict{0xD1};
    for (auto r : {key, array}) {
        auto bytes = b.ref(r);
        dict.insert(dict.end(), bytes.begin(), bytes.end());
    }
    const auto top = b.add(dict);
    const PropertyListValue value = PropertyListSerialization::propertyList(b.finish(top));
    EXPECT_EQ(value, PropertyListValue(PropertyListDictionary{
                         {"k", PropertyListArray{"\xF0\x9F\x8D\x8E", std::int64_t{5},
                                                 std::int64_t{256}, 1.5, true, true}}}));
}

TEST(PropertyListSerialization, KeyedArchiveReferencesReadOnlyWhenAskedFor) {
    BinaryBuilder b;
    const auto key = b.add({0x54, 'r', 'o', 'o', 't'});
    // The low four bits of a UID marker hold its width minus one, so 0x81 takes two bytes, giving
    // 0x0102.
    const auto uid = b.add({0x81, 0x01, 0x02});
    const auto top = b.add(
        {0xD1, 0, 0, 0, static_cast<std::uint8_t>(key), 0, 0, 0, static_cast<std::uint8_t>(uid)});
    const Data archive = b.finish(top);
    expectCorrupt(archive, "UID in a plain read");
    const PropertyListValue withUID(PropertyListDictionary{{"root", PropertyListUID{0x0102}}});
    EXPECT_EQ(PropertyListSerialization::propertyListKeepingUIDs(archive), withUID);

    // A UID is its own type: written back it is a UID object again, never the dictionary
    // that merely looks like one, which stays a dictionary.
    const Data written = PropertyListSerialization::data(withUID, PropertyListFormat::binary);
    EXPECT_EQ(PropertyListSerialization::propertyListKeepingUIDs(written), withUID);
    expectCorrupt(written, "written UID in a plain read");
    const PropertyListValue lookalike(
        PropertyListDictionary{{"root", PropertyListDictionary{{"CF$UID", 0x0102}}}});
    const Data plain = PropertyListSerialization::data(lookalike, PropertyListFormat::binary);
    EXPECT_EQ(PropertyListSerialization::propertyListKeepingUIDs(plain), lookalike);
    // XML has no UID type: there a UID is spelt as that dictionary.
    EXPECT_EQ(PropertyListSerialization::propertyList(
                  PropertyListSerialization::data(withUID, PropertyListFormat::xml)),
              lookalike);
}

TEST(PropertyListSerialization, BinaryLayoutIsTheStandardOne) {
    const Data bytes = PropertyListSerialization::data(PropertyListDictionary{{"a", 1}},
                                                       PropertyListFormat::binary);
    // The dictionary is object 0 at offset 8 and takes three bytes, D1 with references 1 and 2;
    // the key a follows at 11 and the integer 1 at 13, so the offset table starts at 15. Numbers
    // this small let offsets and references take one byte each. The trailer then gives 3 objects,
    // top object 0 and table position 15.
    const std::vector<std::uint8_t> expected = {'b',  'p',  'l',  'i',  's', 't',  '0',  '0',
                                                0xD1, 0x01, 0x02, 0x51, 'a', 0x10, 0x01,  // objects
                                                0x08, 0x0B, 0x0D,                         // offsets
                                                0,    0,    0,    0,    0,   0,    1,    1,
                                                0,    0,    0,    0,    0,   0,    0,    3,
                                                0,    0,    0,    0,    0,   0,    0,    0,
                                                0,    0,    0,    0,    0,   0,    0,    15};
    EXPECT_EQ(bytes.bytes(), expected);
}

TEST(PropertyListSerialization, ReadsPlistsFromAnotherWriter) {
    // The seed corpus of the fuzz target was written by an independent implementation.
    auto load = [](const std::string& name) {
        std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/fuzz/corpus/plist_decoder/" + name,
                         std::ios::binary);
        // A file that cannot be opened yields empty data here, so a missing corpus file shows up
        // as a refused read and not as a file error.
        return Data(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    };
    const PropertyListValue binary = PropertyListSerialization::propertyList(load("record.bplist"));
    const PropertyListValue xml = PropertyListSerialization::propertyList(load("record.xml"));
    EXPECT_EQ(binary, xml);
    const auto& dict = *binary.get<PropertyListDictionary>();
    EXPECT_EQ(dict.at("date"), PropertyListValue(Date(704635200.0)));  // 2023-05-01T12:00:00Z
    EXPECT_EQ(dict.at("blob"), PropertyListValue(Data{0, 1, 2}));
    EXPECT_EQ(dict.at("ratio"), PropertyListValue(0.25));
    EXPECT_EQ(dict.at("list"), PropertyListValue(PropertyListArray{1, 2, 3}));
    EXPECT_EQ(
        PropertyListSerialization::propertyList(load("unicode.bplist")),
        PropertyListValue(PropertyListDictionary{
            {"k", "caf\xC3\xA9 \xF0\x9F\x8D\x8E"}, {"big", std::int64_t{1} << 40}, {"neg", -1}}));
}

TEST(PropertyListSerialization, DeepBinaryIsRefusedWithoutRecursion) {
    constexpr std::uint64_t kDepth = 50000;
    BinaryBuilder b;
    const auto leaf = b.add({0x08});
    std::uint64_t inner = leaf;
    // Each round wraps the previous object in an array of one, so inner ends as the outermost of
    // 50000 arrays around the leaf.
    for (std::uint64_t i = 0; i < kDepth; ++i) inner = b.add(arrayOf(b, {inner}));
    expectCorrupt(b.finish(inner), "50000 nested arrays");

    BinaryBuilder ok;
    inner = ok.add({0x08});
    for (int i = 0; i < PropertyListSerialization::kMaximumDepth; ++i)
        inner = ok.add(arrayOf(ok, {inner}));
    EXPECT_NO_THROW(PropertyListSerialization::propertyList(ok.finish(inner)));
}

TEST(PropertyListSerialization, CyclicBinaryIsRefused) {
    BinaryBuilder self;
    // This array is object 0, the first added, so the reference to 0 points back at itself.
    const auto loop = self.add(arrayOf(self, {0}));
    expectCorrupt(self.finish(loop), "array containing itself");

    BinaryBuilder pair;  // 0 -> 1 -> 0
    pair.add(arrayOf(pair, {1}));
    pair.add(arrayOf(pair, {0}));
    expectCorrupt(pair.finish(0), "two arrays containing each other");
}

TEST(PropertyListSerialization, SharedSubtreesCannotExpandWithoutBound) {
    // Each array holds the previous one twice: 2^60 leaves from a few hundred bytes.
    BinaryBuilder b;
    std::uint64_t inner = b.add({0x08});
    // There is no cycle here: each round adds a single object of nine bytes, a marker and two
    // four-byte references, while the number of leaves after expansion doubles, 2 after one round,
    // 4 after two. Counting stored objects is not enough to bound the result, so the expanded size
    // has to be limited too.
    for (int i = 0; i < 60; ++i) inner = b.add(arrayOf(b, {inner, inner}));
    expectCorrupt(b.finish(inner), "exponential sharing");
}

TEST(PropertyListSerialization, MalformedBinaryIsCorrupt) {
    BinaryBuilder good;
    const auto text = good.add({0x53, 'a', 'b', 'c'});
    const auto top = good.add(arrayOf(good, {text}));
    const Data valid = good.finish(top);
    // The unaltered file has to be readable first, or the refusals below would not show that the
    // altered part caused them.
    ASSERT_NO_THROW(PropertyListSerialization::propertyList(valid));

    // Makes a file whose only object is the given bytes, so the offset table and trailer are right
    // and the object itself is what is tested.
    auto object = [](std::vector<std::uint8_t> bytes) {
        BinaryBuilder b;
        return b.finish(b.add(std::move(bytes)));
    };
    // Replaces one byte counted back from the end. The trailer is 32 bytes and begins with six
    // zeros, so 26 from the end is the offset width and 25 is the reference width.
    auto withTrailerByte = [&](std::size_t fromEnd, std::uint8_t byte) {
        std::vector<std::uint8_t> bytes = valid.bytes();
        bytes[bytes.size() - fromEnd] = byte;
        return Data(std::move(bytes));
    };
    // Some objects would run into the offset table rather than past the file: 0x4E announces 14
    // bytes of data and 2 are given, yet a four-byte table and a 32-byte trailer follow, so
    // lengths have to be held to the end of the object area. The string case announces 0x00100000
    // characters, about a million, and supplies one. In the surrogate cases 0xDC00 is a low half
    // without a high one, and 0xD83C a high half with nothing after it.
    const std::vector<std::pair<std::string, Data>> cases = {
        {"magic only", Data::fromString("bplist00")},
        {"wrong version", Data::fromString("bplist01" + std::string(40, '\0'))},
        {"zero objects", good.finish(top, 0)},
        {"top out of range", good.finish(5)},
        {"object count past data", good.finish(top, std::uint64_t{1} << 60)},
        {"table offset past data", good.finish(top, std::nullopt, std::uint64_t{1} << 40)},
        {"table offset in header", good.finish(top, std::nullopt, 3)},
        {"offset size zero", withTrailerByte(26, 0)},
        {"ref size nine", withTrailerByte(25, 9)},
        {"ref past objects", object({0xA1, 0, 0, 0, 9})},
        {"array count past data",
         object({0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"string past data", object({0x5F, 0x12, 0x00, 0x10, 0x00, 0x00, 'a'})},
        {"data past data", object({0x4E, 1, 2})},
        {"non-ascii ascii string", object({0x51, 0xE9})},
        {"lone surrogate", object({0x61, 0xDC, 0x00})},
        {"cut surrogate pair", object({0x61, 0xD8, 0x3C})},
        {"null", object({0x00})},
        {"fill", object({0x0F})},
        {"uid", object({0x80, 0x01})},
        {"set", object({0xC0})},
        {"unknown marker", object({0x70})},
        {"integer width 32", object({0x15, 0})},
        {"unsigned past signed",
         object({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"real width 2", object({0x21, 0, 0})},
        {"short date", object({0x33, 0, 0})},
        {"count marker not integer", object({0x5F, 0x22, 0, 0, 0, 0})},
        {"non-string key",
         [] {
             BinaryBuilder b;
             const auto k = b.add({0x10, 1});
             return b.finish(b.add({0xD1, 0, 0, 0, static_cast<std::uint8_t>(k), 0, 0, 0,
                                    static_cast<std::uint8_t>(k)}));
         }()},
    };
    for (const auto& [label, data] : cases) expectCorrupt(data, label);

    // Every truncation and every single-byte change is refused or read, never a crash.
    for (std::size_t n = 0; n < valid.size(); ++n) {
        expectCorrupt(Data(valid.data(), n), "truncated to " + std::to_string(n));
    }
    for (std::size_t i = 0; i < valid.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> bytes = valid.bytes();
            // Flips one bit at a time. Some results are still valid, for example the letter a
            // becoming c, so both a value and a DecodingError are accepted; an exception of
            // another type is not caught and fails the test.
            bytes[i] ^= static_cast<std::uint8_t>(1 << bit);
            try {
                PropertyListSerialization::propertyList(Data(std::move(bytes)));
            } catch (const DecodingError&) {
            }
        }
    }
}

TEST(PropertyListSerialization, TruncatedWrittenPlistsAreRefused) {
    for (auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
        const Data full = PropertyListSerialization::data(everyType(), format);
        // Tries lengths 0, 7, 14 and so on. The condition leaves out the last length before the
        // full one, where an XML file would lack only its final line break and still be complete.
        for (std::size_t n = 0; n + 1 < full.size(); n += 7) {
            // XML may end early only inside trailing whitespace.
            if (format == PropertyListFormat::xml && n + 1 >= full.size() - 1) continue;
            expectCorrupt(Data(full.data(), n), "cut at " + std::to_string(n));
        }
    }
}

// ---------------------------------------------------------------------------------------
// The coders.

struct Inner {
    std::string name;
    std::int32_t count = 0;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(name, "name");
        c->encode(count, "count");
    }
    static Inner decode(Decoder& decoder) {
        auto c = decoder.container();
        return {c->decode<std::string>("name"), c->decode<std::int32_t>("count")};
    }
    bool operator==(const Inner&) const = default;
};

// Brings together fields that the coders store in different ways. The key strings in encode and
// decode must match, as nothing else ties a stored entry to its field.
struct Record {
    Date date;
    std::optional<std::int64_t> present;
    std::optional<std::string> absent;
    std::vector<double> list;
    Inner inner;
    std::map<std::string, Inner> byName;
    Data blob;
    bool flag = false;
    float ratio = 0;
    std::uint8_t small = 0;
    std::vector<std::optional<std::int32_t>> gaps;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(date, "date");
        // An empty optional adds no key at all, whereas the empty entries in gaps have to be
        // written, since leaving one out would shift those after it.
        c->encodeIfPresent(present, "present");
        c->encodeIfPresent(absent, "absent");
        c->encode(list, "list");
        c->encode(inner, "inner");
        c->encode(byName, "byName");
        c->encode(blob, "blob");
        c->encode(flag, "flag");
        c->encode(ratio, "ratio");
        c->encode(small, "small");
        c->encode(gaps, "gaps");
    }
    static Record decode(Decoder& decoder) {
        auto c = decoder.container();
        Record r;
        r.date = c->decode<Date>("date");
        r.present = c->decodeIfPresent<std::int64_t>("present");
        r.absent = c->decodeIfPresent<std::string>("absent");
        r.list = c->decode<std::vector<double>>("list");
        r.inner = c->decode<Inner>("inner");
        r.byName = c->decode<std::map<std::string, Inner>>("byName");
        r.blob = c->decode<Data>("blob");
        r.flag = c->decode<bool>("flag");
        r.ratio = c->decode<float>("ratio");
        r.small = c->decode<std::uint8_t>("small");
        r.gaps = c->decode<std::vector<std::optional<std::int32_t>>>("gaps");
        return r;
    }
    bool operator==(const Record&) const = default;
};

// absent stays unset, so the round trip also covers a missing key. ratio is 0.25, which float and
// double hold exactly, so it can be compared with a double in the tree; small is 200, beyond the
// range of a signed byte.
Record sampleRecord() {
    Record r;
    r.date = Date(700000000.0);
    r.present = -3;
    r.list = {0.1, 16.0, -2.5e300};
    r.inner = {"inner", 7};
    r.byName = {{"a", {"first", 1}}, {"b", {"second \xE2\x9C\x93", -2}}};
    r.blob = Data{0xDE, 0xAD, 0xBE, 0xEF};
    r.flag = true;
    r.ratio = 0.25f;
    r.small = 200;
    r.gaps = {1, std::nullopt, 3};
    return r;
}

TEST(PropertyListCoders, NestedRecordRoundTripsInBothForms) {
    for (auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
        PropertyListEncoder encoder;
        encoder.outputFormat = format;
        const Data bytes = encoder.encode(sampleRecord());
        PropertyListFormat detected{};
        const PropertyListValue tree = PropertyListSerialization::propertyList(bytes, &detected);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(PropertyListDecoder().decode<Record>(bytes), sampleRecord());

        // Dates and data are native plist kinds, nil is "$null", absent optionals are left out.
        const auto& dict = *tree.get<PropertyListDictionary>();
        EXPECT_EQ(dict.at("date"), PropertyListValue(Date(700000000.0)));
        EXPECT_EQ(dict.at("blob"), PropertyListValue(Data{0xDE, 0xAD, 0xBE, 0xEF}));
        // The gap keeps its place as the string $null, so 3 stays at index 2.
        EXPECT_EQ(dict.at("gaps"), PropertyListValue(PropertyListArray{1, "$null", 3}));
        EXPECT_EQ(dict.at("flag"), PropertyListValue(true));
        EXPECT_EQ(dict.at("small"), PropertyListValue(200));
        EXPECT_EQ(dict.at("ratio"), PropertyListValue(0.25));
        EXPECT_EQ(dict.count("absent"), 0u);
    }
}

TEST(PropertyListCoders, TopLevelScalarsAndNil) {
    const PropertyListEncoder encoder;
    const PropertyListDecoder decoder;
    EXPECT_EQ(decoder.decode<std::int64_t>(encoder.encode(std::int64_t{-9})), -9);
    EXPECT_EQ(decoder.decode<std::string>(encoder.encode(std::string("hi"))), "hi");
    EXPECT_EQ(decoder.decode<Date>(encoder.encode(Date(1.25))), Date(1.25));
    EXPECT_EQ(decoder.decode<Data>(encoder.encode(Data{1, 2})), (Data{1, 2}));
    // Property lists have no null, so the encoder stores the string $null, and decoding that as an
    // optional gives an empty one.
    const Data nil = encoder.encode(std::optional<std::int32_t>());
    EXPECT_EQ(PropertyListSerialization::propertyList(nil), PropertyListValue("$null"));
    EXPECT_EQ(decoder.decode<std::optional<std::int32_t>>(nil), std::nullopt);
    EXPECT_EQ(
        decoder.decode<std::optional<std::int32_t>>(encoder.encode(std::optional<std::int32_t>(4))),
        4);
}

// Its encode asks the encoder for no container, so there is no value to write, and encoding it has
// to throw.
struct EncodesNothing {
    void encode(Encoder&) const {}
    static EncodesNothing decode(Decoder&) { return {}; }
};

TEST(PropertyListCoders, ValuesThatCannotBeEncoded) {
    PropertyListEncoder encoder;
    // Integers are limited to the signed 64-bit range, so the largest unsigned one is out of reach
    // while 2^62 passes unchanged.
    EXPECT_THROW(encoder.encode(std::numeric_limits<std::uint64_t>::max()), EncodingError);
    EXPECT_EQ(PropertyListDecoder().decode<std::uint64_t>(encoder.encode(std::uint64_t{1} << 62)),
              std::uint64_t{1} << 62);
    EXPECT_THROW(encoder.encode(EncodesNothing{}), EncodingError);
    encoder.outputFormat = PropertyListFormat::xml;
    // The same NaN is refused for XML and kept in binary; outputFormat takes effect at the next
    // encode, so one encoder serves both.
    EXPECT_THROW(encoder.encode(std::vector<double>{std::numeric_limits<double>::quiet_NaN()}),
                 EncodingError);
    encoder.outputFormat = PropertyListFormat::binary;
    EXPECT_TRUE(std::isnan(PropertyListDecoder().decode<std::vector<double>>(
        encoder.encode(std::vector<double>{std::numeric_limits<double>::quiet_NaN()}))[0]));
}

// Reads three integers from an unkeyed container, whatever its length.
struct Triple {
    static Triple decode(Decoder& decoder) {
        auto c = decoder.unkeyedContainer();
        // Reading past the last element throws. With two elements the calls for index 0 and 1
        // succeed and the third fails at index 2.
        for (int i = 0; i < 3; ++i) c->decode<std::int32_t>();
        return {};
    }
    void encode(Encoder&) const {}
};

struct WithUInt8 {
    std::uint8_t value;
    static WithUInt8 decode(Decoder& decoder) {
        return {decoder.container()->decode<std::uint8_t>("k")};
    }
    void encode(Encoder&) const {}
};

// Writes the tree as binary and returns the error from decoding it as T. If decoding succeeds the
// test is marked as failed, but a placeholder error is still returned so that the remaining cases
// run.
template <class T>
DecodingError decodeError(const PropertyListValue& tree) {
    const Data bytes = PropertyListSerialization::data(tree, PropertyListFormat::binary);
    try {
        PropertyListDecoder().decode<T>(bytes);
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "decoded without error";
    return DecodingError::dataCorrupted({});
}

TEST(PropertyListCoders, DecodingErrorsCarryKindTextAndPath) {
    using Kind = DecodingError::Kind;
    const PropertyListValue good =
        PropertyListSerialization::propertyList(PropertyListEncoder().encode(sampleRecord()));
    // Sets one entry in a copy of good, adding the key if it is missing; good itself stays as it
    // was for the next case.
    auto with = [&](const std::string& key, PropertyListValue value) {
        PropertyListValue tree = good;
        (*tree.get<PropertyListDictionary>())[key] = std::move(value);
        return tree;
    };
    auto without = [&](const std::string& key) {
        PropertyListValue tree = good;
        tree.get<PropertyListDictionary>()->erase(key);
        return tree;
    };
    struct Case {
        std::string label;
        DecodingError error;
        Kind kind;
        std::string path;
        std::string description;
    };
    // The path says where decoding stood when it failed. For a missing key that is the container,
    // hence [], and the text names the key; for a wrong value its own key is included, and list
    // items add their index, so the string two in list is at Index 1. Booleans and numbers do not
    // convert into each other, although both are described as a number. typeMismatch means the
    // wrong kind of value, dataCorrupted a number that does not fit: 300 exceeds 255 for UInt8,
    // and 1e300 exceeds the float range.
    const std::vector<Case> cases = {
        {"missing key", decodeError<Record>(without("flag")), Kind::keyNotFound, "[]",
         "No value associated with key CodingKeys(stringValue: \"flag\", intValue: nil) "
         "(\"flag\")."},
        {"text for integer",
         decodeError<Record>(with("inner", PropertyListDictionary{{"name", "x"}, {"count", "7"}})),
         Kind::typeMismatch,
         "[CodingKeys(stringValue: \"inner\", intValue: nil), CodingKeys(stringValue: \"count\", "
         "intValue: nil)]",
         "Expected to decode Int32 but found a string/data instead."},
        {"boolean for number", decodeError<Record>(with("small", true)), Kind::typeMismatch,
         "[CodingKeys(stringValue: \"small\", intValue: nil)]",
         "Expected to decode UInt8 but found a number instead."},
        {"number for boolean", decodeError<Record>(with("flag", 1)), Kind::typeMismatch,
         "[CodingKeys(stringValue: \"flag\", intValue: nil)]",
         "Expected to decode Bool but found a number instead."},
        {"fraction for integer", decodeError<Record>(with("present", 2.5)), Kind::dataCorrupted,
         "[CodingKeys(stringValue: \"present\", intValue: nil)]",
         "Parsed property list number <2.5> does not fit in Int."},
        {"out of range", decodeError<Record>(with("small", 300)), Kind::dataCorrupted,
         "[CodingKeys(stringValue: \"small\", intValue: nil)]",
         "Parsed property list number <300> does not fit in UInt8."},
        {"negative unsigned", decodeError<WithUInt8>(PropertyListDictionary{{"k", -1}}),
         Kind::dataCorrupted, "[CodingKeys(stringValue: \"k\", intValue: nil)]",
         "Parsed property list number <-1> does not fit in UInt8."},
        {"float overflow", decodeError<Record>(with("ratio", 1e300)), Kind::dataCorrupted,
         "[CodingKeys(stringValue: \"ratio\", intValue: nil)]",
         "Parsed property list number <1e+300> does not fit in Float."},
        {"null for value", decodeError<Record>(with("flag", "$null")), Kind::valueNotFound,
         "[CodingKeys(stringValue: \"flag\", intValue: nil)]",
         "Expected Bool value but found null instead."},
        {"null text",
         decodeError<Record>(
             with("inner", PropertyListDictionary{{"name", "$null"}, {"count", 1}})),
         Kind::valueNotFound,
         "[CodingKeys(stringValue: \"inner\", intValue: nil), CodingKeys(stringValue: \"name\", "
         "intValue: nil)]",
         "Expected String value but found null instead."},
        {"real for date", decodeError<Record>(with("date", 5.0)), Kind::typeMismatch,
         "[CodingKeys(stringValue: \"date\", intValue: nil)]",
         "Expected to decode Date but found a number instead."},
        {"text for data", decodeError<Record>(with("blob", "AAAA")), Kind::typeMismatch,
         "[CodingKeys(stringValue: \"blob\", intValue: nil)]",
         "Expected to decode Data but found a string/data instead."},
        {"array for record", decodeError<Record>(with("inner", PropertyListArray{})),
         Kind::typeMismatch, "[CodingKeys(stringValue: \"inner\", intValue: nil)]",
         "Expected to decode Dictionary<String, Any> but found an array instead."},
        {"element type", decodeError<Record>(with("list", PropertyListArray{1.0, "two"})),
         Kind::typeMismatch,
         "[CodingKeys(stringValue: \"list\", intValue: nil), _JSONKey(stringValue: \"Index 1\", "
         "intValue: 1)]",
         "Expected to decode Double but found a string/data instead."},
        {"unkeyed at end", decodeError<Triple>(PropertyListArray{1, 2}), Kind::valueNotFound,
         "[_JSONKey(stringValue: \"Index 2\", intValue: 2)]", "Unkeyed container is at end."},
        {"top level not a record", decodeError<Record>(PropertyListArray{}), Kind::typeMismatch,
         "[]", "Expected to decode Dictionary<String, Any> but found an array instead."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind) << c.label;
        EXPECT_EQ(describe(c.error.context().codingPath), c.path) << c.label;
        EXPECT_EQ(c.error.context().debugDescription, c.description) << c.label;
    }
    // The missing key is not in the path, so it is read from key(), and the assertion stops the
    // test before an empty optional is used.
    const DecodingError missing = decodeError<Record>(without("flag"));
    ASSERT_TRUE(missing.key().has_value());
    EXPECT_EQ(missing.key()->stringValue, "flag");
}

TEST(PropertyListCoders, WholeRealsAndIntegersConvertWhereExact) {
    const PropertyListDecoder decoder;
    auto bytes = [](PropertyListValue v) {
        return PropertyListSerialization::data(v, PropertyListFormat::binary);
    };
    EXPECT_EQ(decoder.decode<std::int32_t>(bytes(16.0)), 16);
    EXPECT_EQ(decoder.decode<double>(bytes(3)), 3.0);
    EXPECT_EQ(decoder.decode<std::int64_t>(bytes(std::numeric_limits<std::int64_t>::min())),
              std::numeric_limits<std::int64_t>::min());
    // This is 2 to the power 63, one more than the largest signed 64-bit integer. That largest
    // integer rounds to the same double, so a range check that compares with it as a double by
    // less-or-equal would let this through.
    EXPECT_THROW(decoder.decode<std::int64_t>(bytes(9223372036854775808.0)), DecodingError);
    EXPECT_THROW(decoder.decode<std::int32_t>(bytes(std::numeric_limits<double>::infinity())),
                 DecodingError);
    EXPECT_THROW(decoder.decode<std::int32_t>(bytes(std::numeric_limits<double>::quiet_NaN())),
                 DecodingError);
}

TEST(PropertyListCoders, MalformedBytesAreDataCorrupted) {
    // The inputs are nothing at all, JSON, a binary header without a trailer, and XML that ends
    // inside an element. Both readers have to refuse them before any integer is looked for.
    for (const std::string text : {"", "{}", "bplist00", "<plist><integer>1"}) {
        try {
            PropertyListDecoder().decode<std::int32_t>(Data::fromString(text));
            ADD_FAILURE() << text;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << text;
            EXPECT_EQ(error.context().debugDescription, kCorrupt) << text;
        }
    }
}

}  // namespace
}  // namespace platform
