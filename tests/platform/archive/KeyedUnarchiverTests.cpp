/*
 * Tests how NSKeyedUnarchiver turns an archive into a tree of ArchivedObject values. TestArchive
 * assembles the object table piece by piece, each call returning a reference that later objects
 * can use, and finish makes the bytes for a chosen root. The tests then unarchive those bytes and
 * look at the result through get for plain kinds and as for registered classes. They cover
 * ordinary values, damaged or extreme archives that must end in one kind of error, shared
 * references, and the two ways of registering a class. Registrations are static and are not
 * undone, so each test uses class names of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/archive/TestArchiveWriter.h"
#include "platform/core/Error.h"

namespace platform {
namespace {

using archive_testing::TestArchive;
using Ref = TestArchive::Ref;

ArchivedObject unarchive(const Data& bytes) {
    return NSKeyedUnarchiver::unarchiveTopLevelArchivedObjectWithData(bytes);
}

TEST(KeyedUnarchiver, DecodesThePlainKindsArchivesSpellValuesWith) {
    TestArchive archive;
    // Null can be spelled in two ways, as a reference to "$null" or as an NSNull object, and both
    // must come back as null elements that keep their place.
    const Ref list =
        archive.array({archive.integer(7), TestArchive::kNull, archive.nsNull()}, "NSMutableArray");
    // Here the text sits in a field of a string object, whereas entry 1 refers to a bare string;
    // both must decode to the same kind.
    const Ref mutableText =
        archive.object("NSMutableString", {{"NS.string", plist_new_string("inline")}});
    const char bytes[] = {1, 2, 3};
    const Ref data = archive.object("NSMutableData", {{"NS.bytes", plist_new_data(bytes, 3)}});
    const Ref root =
        archive.dictionary({{archive.integer(1), archive.string("text")},
                            {archive.integer(2), archive.real(3.5)},
                            {archive.integer(3), archive.add(plist_new_bool(1))},
                            {archive.integer(4), archive.date(-12.25)},
                            {archive.integer(5), list},
                            {archive.integer(6), archive.dictionary({}, "NSMutableDictionary")},
                            {archive.integer(7), mutableText},
                            {archive.integer(8), data}});
    const ArchivedObject decoded = unarchive(archive.finish(root));
    const auto* entries = decoded.get<ArchivedObject::Dictionary>();
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->size(), 8u);
    for (std::size_t i = 0; i < entries->size(); ++i) {
        // A decoded dictionary is a list of pairs in archive order, so the key i + 1 is expected
        // at index i. The value lookup below depends on this order.
        ASSERT_NE((*entries)[i].first.get<std::int64_t>(), nullptr);
        EXPECT_EQ(*(*entries)[i].first.get<std::int64_t>(), static_cast<std::int64_t>(i + 1));
    }
    auto value = [&](std::size_t key) -> const ArchivedObject& {
        return (*entries)[key - 1].second;
    };
    EXPECT_EQ(*value(1).get<std::string>(), "text");
    EXPECT_EQ(*value(2).get<double>(), 3.5);
    EXPECT_EQ(*value(3).get<bool>(), true);
    EXPECT_EQ(*value(4).get<Date>(), Date(-12.25));
    const auto* elements = value(5).get<ArchivedObject::Array>();
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->size(), 3u);
    EXPECT_EQ(*(*elements)[0].get<std::int64_t>(), 7);
    EXPECT_TRUE((*elements)[1].isNull());  // "$null"
    EXPECT_TRUE((*elements)[2].isNull());  // NSNull
    EXPECT_TRUE(value(6).get<ArchivedObject::Dictionary>()->empty());
    EXPECT_EQ(*value(7).get<std::string>(), "inline");
    EXPECT_EQ(*value(8).get<Data>(), (Data{1, 2, 3}));
    // Kinds never convert: a number is no text, a date no number.
    EXPECT_EQ(value(2).get<std::string>(), nullptr);
    EXPECT_EQ(value(4).get<double>(), nullptr);
}

// A binary property list nested `depth` arrays deep, written by hand: no writer goes there.
Data deeplyNestedPropertyList(std::uint32_t depth) {
    // Array i is three bytes, a marker and a two-byte reference to object i + 1. For i = 299 the
    // reference is 300, written 0x01 0x2C. Two bytes limit the depth to 65535.
    std::vector<std::uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < depth; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.push_back(0xA1);
        out.push_back(static_cast<std::uint8_t>((i + 1) >> 8));
        out.push_back(static_cast<std::uint8_t>(i + 1));
    }
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    // The innermost object is the single byte for false.
    out.push_back(0x08);
    const auto table = static_cast<std::uint32_t>(out.size());
    for (std::uint32_t offset : offsets) {
        // Offsets take four bytes, highest first, because a depth of 60000 puts the table at 8 + 3
        // * 60000 + 1 = 180009, beyond what two bytes can hold.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(offset >> shift));
    }
    std::uint8_t trailer[32] = {};
    // Offsets are four bytes wide and references two, matching what was written above.
    trailer[6] = 4;
    trailer[7] = 2;
    // The count and the table position are eight-byte big-endian fields, of which only the low
    // four bytes are filled. For 60001 objects the count's bytes are 00 00 EA 61.
    for (int i = 0; i < 4; ++i) {
        trailer[12 + i] = static_cast<std::uint8_t>(offsets.size() >> (24 - 8 * i));
        trailer[28 + i] = static_cast<std::uint8_t>(table >> (24 - 8 * i));
    }
    out.insert(out.end(), trailer, trailer + 32);
    return Data(std::move(out));
}

TEST(KeyedUnarchiver, HostileArchivesAreCorruptNeverACrashOrAHang) {
    // Each case is a function, so its archive is built only when its turn comes and the large one
    // does not exist while the others run.
    const std::vector<std::pair<const char*, std::function<Data()>>> cases = {
        {"a class nobody registered",
         [] {
             TestArchive a;
             return a.finish(a.object("Elsewhere.Window", {}));
         }},
        {"an array that contains itself",
         [] {
             TestArchive a;
             // Object 1 will be the class record, so the array is object 2.
             return a.finish(a.object("NSArray", {{"NS.objects", TestArchive::refs({2})}}));
         }},
        {"two arrays that contain each other",
         [] {
             TestArchive a;
             a.object("NSArray", {{"NS.objects", TestArchive::refs({3})}});  // 2, class at 1
             return a.finish(a.object("NSArray", {{"NS.objects", TestArchive::refs({2})}}));  // 3
         }},
        {"an element outside the objects",
         [] {
             TestArchive a;
             return a.finish(a.array({999}));
         }},
        {"a class record outside the objects",
         [] {
             // Built by hand because the class reference itself has to be wrong: index 77 lies
             // outside this small table.
             TestArchive a;
             plist_t object = plist_new_dict();
             plist_dict_set_item(object, "$class", TestArchive::uid(77));
             return a.finish(a.add(object));
         }},
        {"a root outside the objects", [] { return TestArchive().finish(5); }},
        {"a root that is an inline collection",
         [] { return TestArchive().finishWithTop(plist_new_array()); }},
        {"objects nested past the bound",
         [] {
             TestArchive a;
             Ref inner = a.integer(1);
             // One array more than the bound is wrapped around the integer. Every object is valid
             // in itself, so only the depth can cause the refusal.
             for (int i = 0; i < NSKeyedUnarchiver::kMaximumObjectDepth + 1; ++i)
                 inner = a.array({inner});
             return a.finish(inner);
         }},
        {"more keys than values",
         [] {
             // Keys and values are paired by position, so two keys with one value leave a key
             // without a partner.
             TestArchive a;
             return a.finish(a.object("NSDictionary", {{"NS.keys", TestArchive::refs({0, 0})},
                                                       {"NS.objects", TestArchive::refs({0})}}));
         }},
        {"elements that are no list",
         [] {
             TestArchive a;
             return a.finish(a.object("NSArray", {{"NS.objects", plist_new_string("oops")}}));
         }},
        {"a date that is not finite",
         [] {
             TestArchive a;
             return a.finish(a.date(std::numeric_limits<double>::quiet_NaN()));
         }},
        {"a date whose time is text",
         [] {
             TestArchive a;
             return a.finish(a.object("NSDate", {{"NS.time", plist_new_string("noon")}}));
         }},
        // Far deeper than any recursive reader survives; refused before any of it is built.
        {"a property list nested 60000 deep", [] { return deeplyNestedPropertyList(60000); }},
    };
    for (const auto& [name, make] : cases) {
        // The bytes are made and decoded inside the try, and a case that decodes is recorded
        // without stopping the cases after it.
        try {
            unarchive(make());
            ADD_FAILURE() << name << ": decoded";
        } catch (const NSError& error) {
            EXPECT_EQ(error.domain(), "NSCocoaErrorDomain") << name;
            EXPECT_EQ(error.code(), 4864) << name;
        }
    }
}

TEST(KeyedUnarchiver, ObjectsReferredToManyTimesAreDecodedOnce) {
    // Copied per reference, these would need gigabytes (the text) and 2^60 arrays (the chain).
    TestArchive archive;
    const Ref text = archive.string(std::string(1 << 20, 'x'));
    // Ten thousand references to one text of 1 MiB would come to about 10 GB if each were copied.
    const Ref many = archive.array(std::vector<Ref>(10000, text));
    Ref chain = archive.integer(0);
    // Each level refers twice to the level below, which doubles the number of paths while adding a
    // single object. The 60 levels must also stay within the unarchiver's depth bound, or the
    // archive would be refused.
    for (int i = 0; i < 60; ++i) chain = archive.array({chain, chain});
    const ArchivedObject decoded = unarchive(archive.finish(archive.array({many, chain})));
    const auto& parts = *decoded.get<ArchivedObject::Array>();
    const auto& copies = *parts[0].get<ArchivedObject::Array>();
    ASSERT_EQ(copies.size(), 10000u);
    // These compare addresses, not contents: get returns a pointer, so equality shows that both
    // references lead to one decoded object.
    EXPECT_EQ(copies.front().get<std::string>(), copies.back().get<std::string>());
    const auto& top = *parts[1].get<ArchivedObject::Array>();
    EXPECT_EQ(top[0].get<ArchivedObject::Array>(), top[1].get<ArchivedObject::Array>());
}

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {
    int n = 0;
};
struct Unrelated {};

// Returning null is how a decoder says that it makes no object. The field is tested first so that
// a record without "n" takes that path.
std::shared_ptr<Derived> decodeDerived(NSCoder& coder) {
    if (!coder.containsValue("n")) return nullptr;
    auto object = std::make_shared<Derived>();
    object->n = static_cast<int>(coder.decodeInt64("n"));
    return object;
}

TEST(KeyedUnarchiver, RegisteredClassesAnswerAsThemselvesAndTheirNamedBases) {
    // Base is named here explicitly, and that is what lets an element answer to it further down.
    NSKeyedUnarchiver::registerObjectClass<Derived, Base>("KeyedUnarchiverTests.Derived",
                                                          &decodeDerived);
    TestArchive archive;
    const Ref made = archive.object("KeyedUnarchiverTests.Derived", {{"n", plist_new_uint(5)}});
    // This record has no "n", so its decoder returns null; the rest of the archive must still
    // decode.
    const Ref failed = archive.object("KeyedUnarchiverTests.Derived", {});
    const ArchivedObject decoded = unarchive(archive.finish(archive.array({made, failed})));
    const auto& elements = *decoded.get<ArchivedObject::Array>();
    auto derived = elements[0].as<Derived>();
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->n, 5);
    // Both views must point to the same object, not to a copy made for the base type.
    EXPECT_EQ(elements[0].as<Base>(), std::static_pointer_cast<Base>(derived));
    // A type that was not named at registration gives null and no error.
    EXPECT_EQ(elements[0].as<Unrelated>(), nullptr);
    // Derived is not an NSCoding type, so there is no coding object to hand out.
    EXPECT_EQ(elements[0].codingObject(), nullptr);
    // A decoder that makes no object leaves null in its place.
    EXPECT_TRUE(elements[1].isNull());
}

TEST(KeyedUnarchiver, MappedOnlyClassesDecodeOnlyUnderTheirArchivedNames) {
    NSKeyedUnarchiver::registerMappedObjectClass<Derived>("KeyedUnarchiverTests.Mapped",
                                                          &decodeDerived);
    // As with other mappings, the registered name comes first and the name found in archives
    // second.
    NSKeyedUnarchiver::setClass("KeyedUnarchiverTests.Mapped", "OldModule.Mapped");
    auto archiveNamed = [](const char* className) {
        TestArchive archive;
        return archive.finish(archive.object(className, {{"n", plist_new_uint(3)}}));
    };
    // The old name is looked up in the mapping, which leads to the decoder registered as
    // "KeyedUnarchiverTests.Mapped".
    auto viaOldName = unarchive(archiveNamed("OldModule.Mapped")).as<Derived>();
    ASSERT_NE(viaOldName, nullptr);
    EXPECT_EQ(viaOldName->n, 3);
    // The registered name serves only as the target of a mapping. An archive that uses it directly
    // is refused, unlike with registerObjectClass, where the registered name itself decodes.
    EXPECT_THROW(unarchive(archiveNamed("KeyedUnarchiverTests.Mapped")), NSError);
}

}  // namespace
}  // namespace platform
