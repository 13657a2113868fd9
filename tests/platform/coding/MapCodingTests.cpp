/*
 * Checks how maps whose keys are not text travel through the JSON and property list coders. Week
 * holds two such maps keyed by Weekday, one of Slot values and one of shared references to Slot;
 * each type writes itself through an Encoder and rebuilds itself from a Decoder. The first test
 * takes a Week to bytes and back in both formats, and the second feeds hand-written JSON to the
 * decoder and inspects the error.
 */
#include <gtest/gtest.h>

#include <compare>
#include <map>
#include <memory>
#include <string>

#include "platform/coding/Coding.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/coding/PropertyListDecoder.h"
#include "platform/coding/PropertyListEncoder.h"

namespace platform {
namespace {

// A key that is not text: codes as its number.
struct Weekday {
    int raw = 0;

    void encode(Encoder& encoder) const { encoder.singleValueContainer()->encode(raw); }
    static Weekday decode(Decoder& decoder) {
        return {decoder.singleValueContainer()->decode<int>()};
    }
    // std::map orders its keys by this comparison, so raw decides both which entries are
    // duplicates and the order in which pairs are written.
    auto operator<=>(const Weekday&) const = default;
};

struct Slot {
    std::string name;

    void encode(Encoder& encoder) const { encoder.container()->encode(name, "name"); }
    static Slot decode(Decoder& decoder) {
        return {decoder.container()->decode<std::string>("name")};
    }
    bool operator==(const Slot&) const = default;
};

struct Week {
    std::map<Weekday, Slot> days;
    std::map<Weekday, std::shared_ptr<Slot>> optionalDays;

    void encode(Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(days, "days");
        c->encode(optionalDays, "optionalDays");
    }
    static Week decode(Decoder& decoder) {
        auto c = decoder.container();
        return {c->decode<std::map<Weekday, Slot>>("days"),
                c->decode<std::map<Weekday, std::shared_ptr<Slot>>>("optionalDays")};
    }
};

std::string text(const Data& data) { return std::string(data.stringView()); }

TEST(MapCodingTest, MapsWithOtherKeysCodeAsAlternatingPairsAndNullReferencesAsNil) {
    Week week;
    // The entries are given with key 3 first; the map sorts them, which is why the JSON below
    // starts with 1.
    week.days = {{{3}, {"c"}}, {{1}, {"a"}}};
    week.optionalDays = {{{2}, std::make_shared<Slot>(Slot{"b"})}, {{5}, nullptr}};
    const Data json = JSONEncoder().encode(week);
    EXPECT_EQ(text(json),
              R"({"days":[1,{"name":"a"},3,{"name":"c"}],"optionalDays":[2,{"name":"b"},5,null]})");

    for (const Data& stored : {json, PropertyListEncoder().encode(week)}) {
        // Comparing the bytes with json tells the loop which decoder the current form needs.
        const Week back = stored == json ? JSONDecoder().decode<Week>(stored)
                                         : PropertyListDecoder().decode<Week>(stored);
        EXPECT_EQ(back.days, week.days);
        ASSERT_EQ(back.optionalDays.size(), 2u);
        EXPECT_EQ(*back.optionalDays.at({2}), Slot{"b"});
        EXPECT_EQ(back.optionalDays.at({5}), nullptr);  // kept, as an absent value
    }

    // A repeated key keeps its last value.
    const auto repeated = JSONDecoder().decode<Week>(
        Data::fromString(R"({"days":[1,{"name":"x"},1,{"name":"y"}],"optionalDays":[]})"));
    EXPECT_EQ(repeated.days, (std::map<Weekday, Slot>{{{1}, {"y"}}}));
}

TEST(MapCodingTest, AnOddNumberOfElementsIsCorruptAtTheMapsPath) {
    try {
        // Three elements make one full pair, 1 with its slot, and then the key 3 with no value
        // after it.
        JSONDecoder().decode<Week>(
            Data::fromString(R"({"days":[1,{"name":"a"},3],"optionalDays":[]})"));
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        // The path stops at the map's own key and carries no element index.
        ASSERT_EQ(error.context().codingPath.size(), 1u);
        EXPECT_EQ(error.context().codingPath[0].stringValue, "days");
        EXPECT_EQ(error.context().debugDescription,
                  "Expected collection of key-value pairs; encountered odd-length array instead.");
    }
}

}  // namespace
}  // namespace platform
