/*
 * Tests keyed archives in both directions: objects written by NSKeyedArchiver, and archives read
 * back by NSKeyedUnarchiver. An archive is a binary property list whose "$top" holds a reference
 * into the flat "$objects" array, and objects refer to one another by index through UIDs. Some
 * tests walk that structure directly, with this library's reader or with libplist, so that a
 * mistake shared by writer and reader cannot hide in a round trip. Others build frames or raw
 * bytes by hand to reach input the writer would not produce. Class registrations and name mappings
 * go through static calls that no test undoes, so names used here must not clash.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/archive/ArchivePropertyList.h"
#include "platform/archive/NSKeyedArchiver.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/archive/UnitVolume.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/PropertyList.h"
#include "platform/core/Error.h"

namespace platform {
namespace {

using F = KeyedArchiveFormat;

// A class the archiver may only write when secure coding is not required.
struct InsecureThing : NSCoding {
    // Lists the class first and then its ancestors. The type does not override
    // supportsSecureCoding, and the secure coding test relies on the inherited answer being no.
    std::vector<std::string> archivedClassNames() const override {
        return {"InsecureThing", "NSObject"};
    }
    void encodeWithCoder(NSKeyedArchiver& coder) const override { coder.encodeInt64(7, "n"); }
};

// Supports secure coding and is archived under "ArchiveTests.Counter", the name that the mapping
// test registers a decoder for.
struct Counter : NSCoding {
    explicit Counter(std::int64_t n) : n(n) {}
    std::int64_t n;
    std::vector<std::string> archivedClassNames() const override {
        return {"ArchiveTests.Counter", "NSObject"};
    }
    bool supportsSecureCoding() const override { return true; }
    void encodeWithCoder(NSKeyedArchiver& coder) const override { coder.encodeInt64(n, "n"); }
};

// Throws when the value is another kind, so a wrong structure fails the running test instead of
// dereferencing null.
const PropertyListDictionary& dict(const PropertyListValue& value) {
    const auto* d = value.get<PropertyListDictionary>();
    if (!d) throw std::runtime_error("not a dictionary");
    return *d;
}

TEST(KeyedArchive, UnitVolumeArchiveHasThePlatformFrame) {
    const Data bytes = NSKeyedArchiver::archivedData(UnitVolume::liters(), true);
    ASSERT_EQ(bytes.stringView().substr(0, 8), "bplist00");
    const PropertyListValue archive = archive_plist::readBinary(bytes);
    const auto& frame = dict(archive);
    EXPECT_EQ(frame.at("$archiver"), PropertyListValue("NSKeyedArchiver"));
    EXPECT_EQ(frame.at("$version"), PropertyListValue(std::int64_t{100000}));
    const auto& objects = *frame.at("$objects").get<PropertyListArray>();
    // Index 0 is reserved for "$null", so a reference to 0 stands for no object and real objects
    // start at 1.
    EXPECT_EQ(objects.at(0), PropertyListValue("$null"));
    // Every step from here follows a UID into the objects array: the root leads to the unit, and
    // the unit leads to its symbol, class record and converter.
    const auto root = *dict(frame.at("$top")).at("root").get<PropertyListUID>();
    const auto& unit = dict(objects.at(root.value));
    EXPECT_EQ(objects.at(unit.at("NS.symbol").get<PropertyListUID>()->value),
              PropertyListValue("L"));
    const auto& classRecord = dict(objects.at(unit.at("$class").get<PropertyListUID>()->value));
    EXPECT_EQ(classRecord.at("$classname"), PropertyListValue("NSUnitVolume"));
    // The chain runs from the class itself to the root class, and its order is part of what is
    // compared.
    EXPECT_EQ(
        classRecord.at("$classes"),
        PropertyListValue(PropertyListArray{"NSUnitVolume", "NSDimension", "NSUnit", "NSObject"}));
    const auto& converter = dict(objects.at(unit.at("NS.converter").get<PropertyListUID>()->value));
    EXPECT_EQ(converter.at("NS.coefficient"), PropertyListValue(1.0));
}

TEST(KeyedArchive, AnIndependentReaderSeesTheSameUIDs) {
    const Data bytes = NSKeyedArchiver::archivedData(UnitVolume::fluidOunces(), true);
    plist_t root = nullptr;
    // The root pointer starts as null, so a failed parse is caught by the assertion that follows.
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::uint32_t>(bytes.size()), &root);
    ASSERT_NE(root, nullptr);
    plist_t top = plist_dict_get_item(root, "$top");
    plist_t reference = plist_dict_get_item(top, "root");
    // A reference has its own node type in a binary property list. An index written as a plain
    // integer would carry the same number and still be wrong.
    ASSERT_EQ(plist_get_node_type(reference), PLIST_UID);
    std::uint64_t index = 0;
    plist_get_uid_val(reference, &index);
    plist_t objects = plist_dict_get_item(root, "$objects");
    plist_t unit = plist_array_get_item(objects, static_cast<std::uint32_t>(index));
    plist_t symbolRef = plist_dict_get_item(unit, "NS.symbol");
    std::uint64_t symbolIndex = 0;
    plist_get_uid_val(symbolRef, &symbolIndex);
    char* symbol = nullptr;
    plist_get_string_val(plist_array_get_item(objects, static_cast<std::uint32_t>(symbolIndex)),
                         &symbol);
    ASSERT_NE(symbol, nullptr);
    EXPECT_STREQ(symbol, "fl oz");
    // libplist hands out the string as a copy that the caller must free. The item nodes belong to
    // the tree and go with the root.
    free(symbol);
    plist_free(root);
}

TEST(KeyedArchive, ReadsArchivesOfAnotherWriter) {
    // Written by Python's plistlib, with its own object order and integer widths.
    std::ifstream file(
        std::string(OSTREL_SOURCE_DIR) + "/fuzz/corpus/keyed_archive/fluid_ounces.bplist",
        std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty, so a missing corpus file fails here and
    // not as a decoding error.
    ASSERT_FALSE(bytes.empty());
    auto decoded = std::dynamic_pointer_cast<UnitVolume>(
        NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(Data::fromString(bytes)));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(*decoded, UnitVolume::fluidOunces());
}

TEST(KeyedArchive, UnitsRoundTrip) {
    // The last unit has characters outside ASCII, which binary property lists store as UTF-16, and
    // its droplet needs a surrogate pair. Its second converter argument is not zero, so losing it
    // would break the equality.
    for (const UnitVolume& unit :
         {UnitVolume::liters(), UnitVolume::fluidOunces(),
          UnitVolume("m\u00B3 \U0001F4A7", UnitConverterLinear(1000.0, 0.5))}) {
        auto decoded = std::dynamic_pointer_cast<UnitVolume>(
            NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(
                NSKeyedArchiver::archivedData(unit, true)));
        ASSERT_NE(decoded, nullptr) << unit.symbol();
        EXPECT_EQ(*decoded, unit);
    }
}

TEST(KeyedArchive, SecureCodingRefusesClassesThatDoNotSupportIt) {
    try {
        NSKeyedArchiver::archivedData(InsecureThing(), true);
        // Reached only if nothing was thrown; without it a missing refusal would pass unnoticed.
        FAIL() << "archived without secure coding support";
    } catch (const NSError& error) {
        EXPECT_EQ(error.domain(), "NSCocoaErrorDomain");
        EXPECT_EQ(error.code(), 4866);
    }
    // The same object is accepted once secure coding is not required, so the refusal above comes
    // from the flag and not from the object's contents.
    EXPECT_NO_THROW(NSKeyedArchiver::archivedData(InsecureThing(), false));
}

TEST(KeyedArchive, MappedClassNamesDecodeIntoTheirCurrentClass) {
    // The decoder has to read the key "n" that encodeWithCoder writes; the two must change
    // together.
    NSKeyedUnarchiver::registerClass("ArchiveTests.Counter", [](NSKeyedUnarchiver& coder) {
        return std::make_shared<Counter>(coder.decodeInt64("n"));
    });
    const Data bytes = NSKeyedArchiver::archivedData(Counter(41), true);
    auto decoded = std::dynamic_pointer_cast<Counter>(
        NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(bytes));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->n, 41);

    // The same record under a legacy class name, readable only once it is mapped.
    PropertyListValue archive = archive_plist::readBinary(bytes);
    auto& objects = *(*archive.get<PropertyListDictionary>())["$objects"].get<PropertyListArray>();
    for (auto& object : objects) {
        // Only class records have "$classname", so instances and plain values stay as they are.
        // The edit is made in place through pointers into the archive value, which is then written
        // out again.
        if (auto* record = object.get<PropertyListDictionary>();
            record && record->count("$classname")) {
            (*record)["$classname"] = "OldModule.Counter";
        }
    }
    const Data legacy = archive_plist::writeBinary(archive);
    // Must run before setClass, because afterwards the old name resolves and nothing would be
    // thrown.
    EXPECT_THROW(NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(legacy), NSError);
    // The current name comes first and the archived name second. The mapping then leads from
    // "OldModule.Counter" to the decoder registered under "ArchiveTests.Counter".
    NSKeyedUnarchiver::setClass("ArchiveTests.Counter", "OldModule.Counter");
    auto mapped = std::dynamic_pointer_cast<Counter>(
        NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(legacy));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->n, 41);
}

// Wraps the given objects in an otherwise valid frame, so a case differs only in what it breaks.
// Callers put "$null" first, which makes the default root, UID 1, the first real object.
PropertyListValue frameWith(PropertyListArray objects,
                            PropertyListValue root = PropertyListUID{1}) {
    return PropertyListDictionary{{"$archiver", "NSKeyedArchiver"},
                                  {"$version", std::int64_t{100000}},
                                  {"$top", PropertyListDictionary{{"root", std::move(root)}}},
                                  {"$objects", std::move(objects)}};
}

// Offsets, references and counts are one byte each, so the file has to stay small: the table
// starts at 10 + 2 * depth, which fits a byte only up to a depth of 122. For depth 3 the arrays
// lie at 8, 10 and 12, the innermost integer at 14 and the table at 16.
Data deeplyNested(int depth) {
    // writeBinary refuses such depths, so the bytes are built by hand: array i holds i + 1.
    std::vector<std::uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(out.size());
        // 0xA1 marks an array of one element, and the next byte is the index of that element.
        out.push_back(0xA1);
        out.push_back(static_cast<std::uint8_t>(i + 1));
    }
    offsets.push_back(out.size());
    // The innermost object is a one-byte integer with the value 1.
    out.push_back(0x10);
    out.push_back(1);
    const std::uint64_t table = out.size();
    for (auto offset : offsets) out.push_back(static_cast<std::uint8_t>(offset));
    // The trailer fields are big-endian, so small values go in the last byte of each: offset
    // width, reference width, object count and table position. The root index stays 0, the
    // outermost array.
    std::uint8_t trailer[32] = {};
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<std::uint8_t>(offsets.size());
    trailer[31] = static_cast<std::uint8_t>(table);
    out.insert(out.end(), trailer, trailer + 32);
    return Data(std::move(out));
}

TEST(KeyedArchive, MalformedArchivesAreCorruptErrorsNeverCrashes) {
    // The references fix the layout of the frames that use this record: the unit at index 1, its
    // symbol at 2 and its class at 3. Putting the integer 5 at index 2, for instance, gives a
    // symbol of the wrong kind.
    const PropertyListValue unitRecord =
        PropertyListDictionary{{"NS.symbol", PropertyListUID{2}}, {"$class", PropertyListUID{3}}};
    const PropertyListValue unitClass = PropertyListDictionary{
        {"$classname", "NSUnitVolume"}, {"$classes", PropertyListArray{"NSUnitVolume"}}};
    const struct {
        const char* name;
        Data bytes;
    } cases[] = {
        {"empty", Data()},
        {"not a property list", Data::fromString("hello, world, this is not a plist at all")},
        {"truncated", Data::fromString("bplist00")},
        {"a property list that is no archive",
         PropertyListSerialization::data(PropertyListDictionary{{"a", 1}},
                                         PropertyListFormat::binary)},
        {"another archiver", archive_plist::writeBinary([] {
             PropertyListValue v = frameWith({"$null"});
             (*v.get<PropertyListDictionary>())["$archiver"] = "SomethingElse";
             return v;
         }())},
        {"root outside the objects",
         archive_plist::writeBinary(frameWith({"$null"}, PropertyListUID{9}))},
        {"root that is no UID", archive_plist::writeBinary(frameWith({"$null"}, std::int64_t{1}))},
        {"object without a class",
         archive_plist::writeBinary(frameWith({"$null", PropertyListDictionary{}}))},
        {"class nobody decodes",
         archive_plist::writeBinary(
             frameWith({"$null", PropertyListDictionary{{"$class", PropertyListUID{2}}},
                        PropertyListDictionary{{"$classname", "Unknown.Thing"}}}))},
        {"symbol that is no string",
         archive_plist::writeBinary(frameWith({"$null", unitRecord, std::int64_t{5}, unitClass}))},
        {"unit without a converter",
         archive_plist::writeBinary(frameWith({"$null", unitRecord, "L", unitClass}))},
        {"object that contains itself",
         archive_plist::writeBinary(
             frameWith({"$null",
                        PropertyListDictionary{{"NS.symbol", PropertyListUID{2}},
                                               {"NS.converter", PropertyListUID{1}},
                                               {"$class", PropertyListUID{3}}},
                        "L", unitClass}))},
        {"nesting past the bound", deeplyNested(archive_plist::kMaximumDepth + 8)},
    };
    for (const auto& c : cases) {
        // Each case must end in an NSError with the same code, whatever layer noticed the damage.
        // An exception of another type is not caught here and fails the whole test.
        try {
            NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(c.bytes);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const NSError& error) {
            EXPECT_EQ(error.code(), 4864) << c.name;
        }
    }
}

TEST(KeyedArchive, PropertyListReaderChecksBytes) {
    // The reader itself reports excess depth as a DecodingError, whereas the same kind of input
    // passed to the unarchiver above has to surface as an NSError.
    EXPECT_NO_THROW(archive_plist::readBinary(deeplyNested(archive_plist::kMaximumDepth - 1)));
    EXPECT_THROW(archive_plist::readBinary(deeplyNested(archive_plist::kMaximumDepth + 1)),
                 DecodingError);
    // Every truncation of a good archive is refused cleanly.
    const Data good = NSKeyedArchiver::archivedData(UnitVolume::liters(), true);
    // The format keeps its 32-byte trailer at the very end, so every shorter prefix either lacks
    // it or has other bytes in its place.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_ANY_THROW(archive_plist::readBinary(Data(good.data(), n))) << n;
    }
    // Values of every kind read back as written, negative and wide numbers included.
    const PropertyListValue all =
        PropertyListDictionary{{"b", true},
                               {"i", std::int64_t{-5}},
                               {"big", std::int64_t{1} << 40},
                               {"r", 2.5},
                               {"s", std::string(20, 'x')},
                               {"u", "\u00E9t\u00E9"},
                               {"d", Data{1, 2, 3}},
                               {"t", Date(12.5)},
                               {"uid", PropertyListUID{300}},
                               {"a", PropertyListArray{false, PropertyListArray{}}}};
    // Several values need more than the shortest encoding: UID 300 takes two bytes, 1 << 40 takes
    // eight, and a string of 20 characters is too long for the length in its marker byte.
    EXPECT_EQ(archive_plist::readBinary(archive_plist::writeBinary(all)), all);
    // The byte 0xFF cannot occur in UTF-8, so the writer must refuse the string instead of storing
    // damaged text.
    EXPECT_THROW(archive_plist::writeBinary(PropertyListValue(std::string("\xFF"))), EncodingError);
}

}  // namespace
}  // namespace platform
