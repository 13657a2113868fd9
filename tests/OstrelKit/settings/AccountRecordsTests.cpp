/*
 * Covers three kinds of small value: feature flags that evaluate a condition, and groups and
 * devices that are read from and written to JSON. Decoding is strict, so missing keys, wrong types
 * and unknown device names raise a DecodingError. It is not always the reverse of encoding,
 * because reading a group drops administrators who are not members. Dates appear as plain numbers
 * here, so no zone has to be fixed.
 */
#include <gtest/gtest.h>

#include "OstrelKit/settings/Device.h"
#include "OstrelKit/settings/FeatureFlag.h"
#include "OstrelKit/settings/Group.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"

namespace ostrel {
namespace {

using platform::Data;

TEST(FeatureFlag, ConditionsAreEvaluatedOnEveryRead) {
    EXPECT_FALSE(FeatureFlag::socialService().isEnabled());
    // The addresses are compared: the accessor has to hand out one shared flag, not a new one on
    // each call.
    EXPECT_EQ(&FeatureFlag::socialService(), &FeatureFlag::socialService());
    EXPECT_TRUE(FeatureFlag(FeatureFlag::Condition::enabled()).isEnabled());
    EXPECT_FALSE(FeatureFlag(FeatureFlag::Condition::disabled()).isEnabled());
#ifdef NDEBUG
    // The expected answer follows NDEBUG as set for this test, so the flag's own code has to be
    // built with the same setting.
    EXPECT_FALSE(FeatureFlag(FeatureFlag::Condition::enabledOnDebugBuilds()).isEnabled());
#else
    EXPECT_TRUE(FeatureFlag(FeatureFlag::Condition::enabledOnDebugBuilds()).isEnabled());
#endif
    int calls = 0;
    // The function answers true on odd calls and false on even ones. Three reads must give true,
    // false, true and a count of 3; a remembered first answer would give true each time and a
    // count of 1.
    const FeatureFlag flag(FeatureFlag::Condition::custom([&] { return ++calls % 2 == 1; }));
    EXPECT_TRUE(flag.isEnabled());
    EXPECT_FALSE(flag.isEnabled());
    EXPECT_TRUE(flag.isEnabled());
    EXPECT_EQ(calls, 3);
}

Group decodeGroup(const std::string& json) {
    return platform::JSONDecoder().decode<Group>(Data::fromString(json));
}

// The tests below search this text for exact pieces and replace them, so its spacing and the order
// of the ids matter. Here "a" is an administrator without being a member, while "b" is both.
const char* kGroupJSON =
    R"({"id":"g1","invitationCode":"JOIN","dateCreated":10.5,"adminUserIds":["a","b"],)"
    R"("memberUserIds":["b","c"],"description":{"imageReference":"img","name":"Runners",)"
    R"("description":"We run","location":"Oslo"}})";

TEST(Group, DecodingKeepsOnlyAdministratorsWhoAreMembers) {
    const Group group = decodeGroup(kGroupJSON);
    EXPECT_EQ(group.id, "g1");
    EXPECT_EQ(group.invitationCode, "JOIN");
    EXPECT_EQ(group.dateCreated, platform::Date(10.5));
    // Administrators {a, b} and members {b, c} have only b in common, so b is all that is kept.
    EXPECT_EQ(group.adminUserIds, (std::set<std::string>{"b"}));
    EXPECT_EQ(group.memberUserIds, (std::set<std::string>{"b", "c"}));
    EXPECT_EQ(group.description, (Group::Description{"img", "Runners", "We run", "Oslo"}));
}

TEST(Group, AnAdministratorWhoIsNoMemberIsWrittenButNotReadBack) {
    // Building a group directly does not filter its administrators, and neither does encoding.
    // Only reading does, so "a" reaches the JSON but is gone from the group read back.
    const Group made{"g", "code", platform::Date(3), {"a"}, {"b"}, {"i", "n", "d", "l"}};
    EXPECT_EQ(made.adminUserIds, (std::set<std::string>{"a"}));
    const Data json = platform::JSONEncoder().encode(made);
    EXPECT_NE(json.stringView().find(R"("adminUserIds":["a"])"), std::string_view::npos)
        << json.stringView();
    const Group back = platform::JSONDecoder().decode<Group>(json);
    EXPECT_TRUE(back.adminUserIds.empty());
    EXPECT_NE(back, made);
    // With the administrator among the members nothing is dropped, and the round trip gives an
    // equal group.
    const Group member{"g", "code", platform::Date(3), {"b"}, {"b"}, {"i", "n", "d", "l"}};
    EXPECT_EQ(platform::JSONDecoder().decode<Group>(platform::JSONEncoder().encode(member)),
              member);
}

TEST(Group, SetsCompareAndHashWhateverTheirOrder) {
    const Group one = decodeGroup(kGroupJSON);
    std::string swapped = kGroupJSON;
    // The 9 is the length of the piece being replaced, brackets, quotes and comma included.
    swapped.replace(swapped.find(R"(["b","c"])"), 9, R"(["c","b"])");
    const Group two = decodeGroup(swapped);
    EXPECT_EQ(one, two);
    // Equal groups must have equal hashes, or a hashed container would keep both; so the order of
    // the ids in the text must not reach the hash.
    EXPECT_EQ(std::hash<Group>()(one), std::hash<Group>()(two));
    Group other = one;
    other.description.location = "Bergen";
    EXPECT_NE(one, other);
}

TEST(Group, EveryKeyIsRequired) {
    for (const char* key : {"\"id\"", "\"invitationCode\"", "\"dateCreated\"", "\"adminUserIds\"",
                            "\"memberUserIds\"", "\"location\""}) {
        std::string json = kGroupJSON;
        // Renaming a key keeps the JSON well formed while making the key absent. The last one,
        // location, lies inside the nested description, so the rule is checked there too.
        json.replace(json.find(key), std::string(key).size(), "\"other\"");
        EXPECT_THROW(decodeGroup(json), platform::DecodingError) << key;
    }
    std::string wrongType = kGroupJSON;
    wrongType.replace(wrongType.find(R"("JOIN")"), 6, "7");
    EXPECT_THROW(decodeGroup(wrongType), platform::DecodingError);
}

TEST(Device, TypeNamesAreExact) {
    // Names have to match in case and spacing: "Apple Watch" is a type, whereas "AppleWatch" and
    // "apple watch" are not.
    const struct {
        const char* text;
        std::optional<DeviceType> type;
    } cases[] = {{"iPhone", DeviceType::iPhone},
                 {"iPad", DeviceType::iPad},
                 {"Apple Watch", DeviceType::appleWatch},
                 {"Mac", DeviceType::mac},
                 {"AppleWatch", {}},
                 {"apple watch", {}},
                 {"iphone", {}},
                 {"", {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceType::fromRawValue(c.text), c.type) << c.text;
        // The keys stand in the order in which a device is encoded, so the same text can serve as
        // input and as the expected output.
        const std::string json = std::string(R"({"type":")") + c.text +
                                 R"(","name":"Kim's","remoteNotificationToken":"t0k"})";
        if (c.type) {
            const Device device = platform::JSONDecoder().decode<Device>(Data::fromString(json));
            EXPECT_EQ(device, (Device{*c.type, "Kim's", "t0k"}));
            EXPECT_EQ(platform::JSONEncoder().encode(device).stringView(), json);
            // A type hashes exactly like its text, so the two hashes can stand in for each other.
            EXPECT_EQ(std::hash<DeviceType>()(*c.type), std::hash<std::string_view>()(c.text));
        } else {
            try {
                platform::JSONDecoder().decode<Device>(Data::fromString(json));
                ADD_FAILURE() << c.text << " decoded";
            } catch (const platform::DecodingError& error) {
                // An unknown name is a string, as required, but one that stands for no type; so
                // the error is dataCorrupted and not typeMismatch.
                EXPECT_EQ(error.kind(), platform::DecodingError::Kind::dataCorrupted) << c.text;
            }
        }
    }
    // The token is required as well, even when type and name are both valid.
    EXPECT_THROW(
        platform::JSONDecoder().decode<Device>(Data::fromString(R"({"type":"Mac","name":"m"})")),
        platform::DecodingError);
}

}  // namespace
}  // namespace ostrel
