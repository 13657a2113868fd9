/*
 * Puts raw property list values into the settings store and reads them through each kind of
 * setting, then updates settings and looks at what lies under the key. Together the tests fix
 * which stored values convert, when a read falls back to the default, and whether an update
 * without a value writes that default or removes the key. The fixture resets the settings around
 * each test, so short keys such as "k" never meet values from another test. The last tests leave
 * single settings behind: they replace the store that all settings go through, once under running
 * reader threads, and let two forked processes write to one suite.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/settings/Settings.h"
#include "SettingsFixture.h"
#include "platform/archive/NSKeyedArchiver.h"

namespace ostrel {
namespace {

using platform::Data;
using platform::Date;
using platform::PropertyListArray;
using platform::PropertyListDictionary;
using platform::PropertyListValue;
using Dates = std::vector<Date>;
using testing::SettingsTest;

// Enumerations never make primitive settings; the kinds for them do.
static_assert(!setting_detail::PrimitiveSettingValue<BooleanOption>);
static_assert(!setting_detail::PrimitiveSettingValue<WeightUnit>);
static_assert(!setting_detail::PrimitiveSettingValue<DayOfWeek>);
static_assert(!setting_detail::PrimitiveSettingValue<int>);  // Int settings hold 64 bits
static_assert(setting_detail::PrimitiveSettingValue<std::optional<std::string>>);
static_assert(setting_detail::RawRepresentable<BooleanOption> &&
              setting_detail::RawRepresentable<WeightUnit>);
// Wrapping the template in a concept turns a refused argument into false. Naming it directly with
// a type its constraints reject would stop the build instead of giving the assertions below
// something to test.
template <class A>
concept PrimitiveSettingExists = requires {
    typename Setting::PrimitiveSetting<A>;
};
template <class A>
concept PrimitiveSettingOrNilExists = requires {
    typename Setting::PrimitiveSettingOrNil<A>;
};
static_assert(PrimitiveSettingExists<double> && !PrimitiveSettingExists<BooleanOption>);
static_assert(!PrimitiveSettingExists<PlanControlMode> &&
              !PrimitiveSettingOrNilExists<FastingPlan>);

constexpr Date kDate(700000000.0);

// What each setting type reads from each kind of stored value; none means the default.
struct ConversionRow {
    const char* stored;
    PropertyListValue value;
    std::optional<bool> asBool;
    std::optional<std::int64_t> asInt;
    std::optional<double> asDouble;
    std::optional<std::string> asString;
    std::optional<Date> asDate;
    // An empty list is not the same as none here: a stored empty array reads as an empty list,
    // while none stands for the default list holding Date(9).
    std::optional<Dates> asDates;
};

TEST_F(SettingsTest, EachStoredKindReadsAsEachSettingType) {
    // Numbers convert only when nothing is lost. Real 1.0 reads as true and as 1, but 1.5 as
    // neither, and integer 2 is no bool. 2^53+1 is 9007199254740993, which a double cannot hold,
    // so the double setting answers its default 4.5 rather than a rounded neighbour. Text is never
    // parsed: "1" stays a string.
    const ConversionRow rows[] = {
        {"true", true, true, 1, 1.0, {}, {}, {}},
        {"false", false, false, 0, 0.0, {}, {}, {}},
        {"integer 0", 0, false, 0, 0.0, {}, {}, {}},
        {"integer 1", 1, true, 1, 1.0, {}, {}, {}},
        {"integer 2", 2, {}, 2, 2.0, {}, {}, {}},
        {"integer -7", -7, {}, -7, -7.0, {}, {}, {}},
        {"integer 2^53+1",
         (std::int64_t{1} << 53) + 1,
         {},
         (std::int64_t{1} << 53) + 1,
         {},
         {},
         {},
         {}},
        {"real 1.0", 1.0, true, 1, 1.0, {}, {}, {}},
        {"real 1.5", 1.5, {}, {}, 1.5, {}, {}, {}},
        {"string \"true\"", "true", {}, {}, {}, "true", {}, {}},
        {"string \"1\"", "1", {}, {}, {}, "1", {}, {}},
        {"date", kDate, {}, {}, {}, {}, kDate, {}},
        {"array of dates",
         PropertyListArray{kDate, Date(1)},
         {},
         {},
         {},
         {},
         {},
         Dates{kDate, Date(1)}},
        {"empty array", PropertyListArray{}, {}, {}, {}, {}, {}, Dates{}},
        {"array with a number", PropertyListArray{kDate, 3}, {}, {}, {}, {}, {}, {}},
        {"data", Data{1, 2}, {}, {}, {}, {}, {}, {}},
        {"dictionary", PropertyListDictionary{{"a", 1}}, {}, {}, {}, {}, {}, {}},
    };
    // All settings share one key, so a single put feeds each of them. Apart from the bool's true,
    // the defaults equal no value in the table, so a fallback cannot pass for a conversion.
    const Setting::PrimitiveSetting<bool> boolSetting("k", true);
    const Setting::PrimitiveSetting<std::int64_t> intSetting("k", 42);
    const Setting::PrimitiveSetting<double> doubleSetting("k", 4.5);
    const Setting::PrimitiveSetting<std::string> stringSetting("k", "default");
    const Setting::PrimitiveSetting<std::optional<std::string>> optionalString("k", std::nullopt);
    const Setting::PrimitiveSetting<Date> dateSetting("k", Date(5));
    const Setting::PrimitiveSetting<Dates> datesSetting("k", Dates{Date(9)});
    const Setting::PrimitiveSettingOrNil<double> doubleOrNil("k", std::nullopt);
    for (const auto& row : rows) {
        put(row.value, "k");
        EXPECT_EQ(boolSetting.value(), row.asBool.value_or(true)) << row.stored;
        EXPECT_EQ(intSetting.value(), row.asInt.value_or(42)) << row.stored;
        EXPECT_EQ(doubleSetting.value(), row.asDouble.value_or(4.5)) << row.stored;
        EXPECT_EQ(stringSetting.value(), row.asString.value_or("default")) << row.stored;
        // Having no default, this setting and doubleOrNil below show the bare outcome of the
        // conversion, with none for a stored value they cannot use.
        EXPECT_EQ(optionalString.value(), row.asString) << row.stored;
        EXPECT_EQ(dateSetting.value(), row.asDate.value_or(Date(5))) << row.stored;
        EXPECT_EQ(datesSetting.value(), row.asDates.value_or(Dates{Date(9)})) << row.stored;
        EXPECT_EQ(doubleOrNil.value(), row.asDouble) << row.stored;
        // A read never repairs what it could not use.
        EXPECT_EQ(stored("k"), row.value) << row.stored;
    }
}

TEST_F(SettingsTest, PrimitiveWritesStoreTheValueOrTheDefault) {
    const Setting::PrimitiveSetting<bool> flag("flag", true);
    const Setting::PrimitiveSetting<std::int64_t> count("count", 3);
    const Setting::PrimitiveSetting<double> hours("hours", 5.0);
    const Setting::PrimitiveSetting<Dates> dates("dates", Dates{});
    const Setting::PrimitiveSetting<std::optional<std::string>> name("name", std::nullopt);
    // Unlike name, this one has a default, so the two optional settings part ways when updated
    // with no value: one writes "anne", the other drops its key.
    const Setting::PrimitiveSetting<std::optional<std::string>> named("named", "anne");

    flag.update(false);
    count.update(std::int64_t{9});
    hours.update(8.0);
    dates.update(Dates{kDate});
    name.update("bob");
    EXPECT_EQ(stored("flag"), PropertyListValue(false));  // a boolean, not the number 0
    EXPECT_EQ(stored("count"), PropertyListValue(std::int64_t{9}));
    EXPECT_EQ(stored("hours"), PropertyListValue(8.0));
    EXPECT_EQ(stored("dates"), PropertyListValue(PropertyListArray{kDate}));
    EXPECT_EQ(name.value(), "bob");

    // An update without a value puts the default into the store instead of removing the key: count
    // goes from 9 back to 3, and named gets an entry although nothing was written to it before.
    flag.update(std::nullopt);
    count.update(std::nullopt);
    named.update(std::nullopt);
    EXPECT_EQ(stored("flag"), PropertyListValue(true));
    EXPECT_EQ(stored("count"), PropertyListValue(std::int64_t{3}));
    EXPECT_EQ(stored("named"), PropertyListValue("anne"));
    name.update(std::nullopt);  // no value and no default: the key goes
    EXPECT_FALSE(stored("name"));
    EXPECT_EQ(name.value(), std::nullopt);
}

// With this kind the caller gets an optional back, so a removed key reads as none. A default
// changes the outcome: withDefault stores 4 on an empty update, even though its key was absent
// until then.
TEST_F(SettingsTest, OrNilWritesRemoveTheKeyWithoutADefault) {
    const Setting::PrimitiveSettingOrNil<Date> cleared("cleared", std::nullopt);
    const Setting::PrimitiveSettingOrNil<std::int64_t> withDefault("withDefault", 4);
    cleared.update(kDate);
    EXPECT_EQ(cleared.value(), kDate);
    cleared.update(std::nullopt);
    EXPECT_FALSE(stored("cleared"));
    EXPECT_EQ(cleared.value(), std::nullopt);
    withDefault.update(std::nullopt);
    EXPECT_EQ(stored("withDefault"), PropertyListValue(std::int64_t{4}));
}

// Settings for enumerations keep the raw value, a number or a text depending on the type. Reads go
// back through the raw value, so whatever names no case counts as unusable and stays in the store
// untouched.
TEST_F(SettingsTest, EnumerationKindsStoreRawValues) {
    const Setting::EnumSetting<BasicWindowScheduleType> type("type",
                                                             BasicWindowScheduleType::timed);
    const Setting::EnumSetting<BooleanOption> option("option", BooleanOption::disabled);
    const Setting::EnumSettingWithNil<FastingPlan> plan("plan", std::nullopt);
    const Setting::EnumSettingWithNil<Plan> planWithDefault("planWithDefault", Plan::weekly);

    type.update(BasicWindowScheduleType::flexible);
    option.update(BooleanOption::enabled);
    plan.update(FastingPlan::omadDiet);
    EXPECT_EQ(stored("type"), PropertyListValue(std::int64_t{1}));
    EXPECT_EQ(stored("option"), PropertyListValue("enabled"));
    EXPECT_EQ(stored("plan"), PropertyListValue("OMADDiet"));
    EXPECT_EQ(type.value(), BasicWindowScheduleType::flexible);

    // Stored values naming no case, or of the other raw type, read as the default.
    for (const PropertyListValue& bad :
         {PropertyListValue(2), PropertyListValue(-1), PropertyListValue("1"),
          PropertyListValue(1.5), PropertyListValue((std::int64_t{1} << 32) + 1)}) {
        // The last bad value, 4294967297, would become 1 and so name flexible if it were cut to 32
        // bits; reading timed shows that the whole 64-bit number is matched. The text "1" is
        // refused although its digits name a case.
        put(bad, "type");
        EXPECT_EQ(type.value(), BasicWindowScheduleType::timed);
        EXPECT_EQ(stored("type"), bad);
    }
    put(1.0, "type");  // a whole real converts exactly
    EXPECT_EQ(type.value(), BasicWindowScheduleType::flexible);
    // Raw text is matched with its capitals, so this is no case and the default is read, although
    // "enabled" was stored a moment ago.
    put("Enabled", "option");
    EXPECT_EQ(option.value(), BooleanOption::disabled);

    // No value writes the default's raw value, or removes the key without a default.
    type.update(std::nullopt);
    EXPECT_EQ(stored("type"), PropertyListValue(std::int64_t{0}));
    plan.update(std::nullopt);
    EXPECT_FALSE(stored("plan"));
    EXPECT_EQ(plan.value(), std::nullopt);

    // A raw value that names no case writes as no value.
    option.updateWithRawValue("enabled");
    EXPECT_EQ(option.value(), BooleanOption::enabled);
    // The key held "enabled" just before, so an unknown raw value does not leave the old choice
    // alone: it overwrites it with the default.
    option.updateWithRawValue("nonsense");
    EXPECT_EQ(stored("option"), PropertyListValue("disabled"));
    plan.updateWithRawValue("skipBreakfast");
    EXPECT_EQ(plan.value(), FastingPlan::skipBreakfast);
    // This plan's raw text is "OMADDiet", so "omad" names no case. Without a default that counts
    // as clearing, and the skipBreakfast stored just above is lost with the key.
    plan.updateWithRawValue("omad");
    EXPECT_FALSE(stored("plan"));
    // Starting from leangainsPlus makes the next check tell: 4294967299 cut to 32 bits would be 3
    // again and leave this plan in place, whereas the refused value brings back weekly.
    planWithDefault.updateWithRawValue(std::int64_t{3});
    EXPECT_EQ(planWithDefault.value(), Plan::leangainsPlus);
    planWithDefault.updateWithRawValue((std::int64_t{1} << 32) + 3);  // must not narrow to 3
    EXPECT_EQ(stored("planWithDefault"),
              PropertyListValue(std::int64_t{Plan(Plan::weekly).rawValue()}));
    planWithDefault.updateWithRawValue(std::nullopt);
    EXPECT_EQ(planWithDefault.value(), Plan::weekly);
}

// A unit whose archiving always fails.
struct BrokenUnit : platform::NSCoding {
    explicit BrokenUnit(bool broken) : broken(broken) {}
    bool broken;
    std::vector<std::string> archivedClassNames() const override {
        return {"BrokenUnit", "NSObject"};
    }
    // This answer is the only sign of trouble the type gives, since encodeWithCoder writes nothing
    // and reports nothing. With broken set, secure coding is refused and the archive cannot be
    // made.
    bool supportsSecureCoding() const override { return !broken; }
    void encodeWithCoder(platform::NSKeyedArchiver&) const override {}
};

// Stands in as the shared logger and keeps the messages in memory, so that a test can count them
// and look at their text afterwards.
class CapturedLog : public LoggingManager {
  public:
    // The view is copied into a string of its own, because the text it points to need not outlive
    // the call.
    void log(std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

TEST_F(SettingsTest, ArchivedSettingStoresTheArchiveAndReadsTheDefaultOnAnythingElse) {
    const Setting::NSCodingSetting<platform::UnitVolume> unit("unit",
                                                              platform::UnitVolume::liters());
    unit.update(platform::UnitVolume::fluidOunces());
    // The bytes of the archive are left open; only their kind and the unit read back from them
    // count. The assertion also guards the dereference, as stored() gives none for an absent key.
    ASSERT_TRUE(stored("unit") && stored("unit")->get<Data>());
    EXPECT_EQ(unit.value(), platform::UnitVolume::fluidOunces());

    // No value archives the default unit rather than removing the key, so the entry is still data
    // afterwards.
    unit.update(std::nullopt);
    ASSERT_TRUE(stored("unit") && stored("unit")->get<Data>());
    EXPECT_EQ(unit.value(), platform::UnitVolume::liters());

    // This makes a well-formed archive of the wrong class. With the text and the three loose
    // bytes, the loop covers a wrong kind of value, data that is no archive, and an archive that
    // holds something other than a volume unit.
    const platform::UnitConverterLinear other(2.0);
    for (const PropertyListValue& bad :
         {PropertyListValue("L"), PropertyListValue(Data{1, 2, 3}),
          PropertyListValue(platform::NSKeyedArchiver::archivedData(other, true))}) {
        put(bad, "unit");
        EXPECT_EQ(unit.value(), platform::UnitVolume::liters());
    }
}

TEST_F(SettingsTest, ArchivingFailureKeepsTheStoredValueAndLogs) {
    auto log = std::make_shared<CapturedLog>();
    auto previous = LoggingManager::shared();
    LoggingManager::setShared(log);
    const Setting::NSCodingSetting<BrokenUnit> setting("broken", BrokenUnit(true));
    // A recognisable entry has to be there first: if a failed update removed or replaced it, the
    // comparison with these two bytes would show it.
    put(Data{9, 9}, "broken");
    setting.update(BrokenUnit(true));
    setting.update(std::nullopt);  // the default cannot be archived either
    // The former logger goes back before any check that can end the test. A failing ASSERT returns
    // at once and would otherwise leave the capturing logger installed for the tests that follow.
    LoggingManager::setShared(previous);
    EXPECT_EQ(stored("broken"), PropertyListValue(Data{9, 9}));
    ASSERT_EQ(log->lines.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the line begins with this prefix.
    EXPECT_EQ(log->lines[0].rfind("\U0001F6D1 [CRITICAL ISSUE] ", 0), 0u) << log->lines[0];
    EXPECT_NE(log->lines[0].find("\"broken\""), std::string::npos);
}

TEST_F(SettingsTest, ReplacingTheStoreRedirectsEverySetting) {
    Setting::waterPortion().update(std::int64_t{3});
    // Holding the old store by pointer lets the test look into both after the swap and see that
    // the 7 went to the new one only, while the 3 stayed behind.
    auto appGroup = Setting::keyValueStore();
    auto other = platform::UserDefaults::suite("group.test.other");
    Setting::setKeyValueStore(other);
    EXPECT_EQ(Setting::waterPortion().value(), 0);
    Setting::waterPortion().update(std::int64_t{7});
    EXPECT_EQ(other->exactInteger("water.tracker.portion"), 7);
    EXPECT_EQ(appGroup->exactInteger("water.tracker.portion"), 3);
}

TEST_F(SettingsTest, ReplacingTheStoreWhileOthersReadIsSafe) {
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const auto mode = Setting::planControlMode().value();
                EXPECT_TRUE(mode == PlanControlMode::manual || mode == PlanControlMode::auto_);
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // Three suites take turns, so a store that was replaced comes back later while the readers
        // run. As i % 3 and i % 2 drift apart, each suite gets both values: the first holds 0 at i
        // = 0 and 1 at i = 3.
        auto next = platform::UserDefaults::suite("group.test.swap" + std::to_string(i % 3));
        next->set(PropertyListValue(std::int64_t{i % 2}), "planControlMode");
        Setting::setKeyValueStore(next);
    }
    // The flag must be set before joining, or the readers would loop for ever. They must also be
    // joined before the test returns, since they use done by reference and destroying a joinable
    // std::thread ends the program.
    done = true;
    for (auto& reader : readers) reader.join();
}

// Two processes, each updating its own settings of the same suite at the same time.
TEST_F(SettingsTest, TwoProcessesUpdatingDifferentSettingsLoseNothing) {
    Setting::resetForTesting();  // no store may be open across fork()
    // The pipe serves as a starting gate. Nothing is ever written to it; both children block in
    // read until the last write end is closed, which the parent does only after the second fork.
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);
    constexpr int kRounds = 150;
    // In the parent this returns the process id at once. The child never returns: it leaves
    // through _exit, so it neither runs the rest of the test nor destroys its copies of the
    // parent's objects.
    auto child = [&](bool first) {
        pid_t pid = ::fork();
        if (pid != 0) return pid;
        ::close(startPipe[1]);
        char go;
        // End of file gives 0 and opens the gate, but only if each child has closed its own copy
        // of the write end first. A failed read exits with 2, which the parent reports as a
        // failure.
        if (::read(startPipe[0], &go, 1) < 0) ::_exit(2);
        for (int round = 1; round <= kRounds; ++round) {
            if (first) {
                Setting::waterPortion().update(std::int64_t{round});
                Setting::waterGoalCups().update(round / 2.0);
                Setting::sendHalfOfFastingNotification().update(
                    BooleanOption::from(round % 2 == 0));
            } else {
                Setting::rateFPNumberInARow().update(std::int64_t{round * 10});
                Setting::basicWindowLength().update(round / 10.0);
                Setting::weightUnit().update(round % 2 == 0 ? WeightUnit::stone
                                                            : WeightUnit::kilograms);
            }
        }
        ::_exit(0);
    };
    const pid_t a = child(true);
    const pid_t b = child(false);
    ::close(startPipe[0]);
    ::close(startPipe[1]);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent opens the store only now, after both children have ended, so it reads what they
    // left. Each setting must show round 150: 150, 75.0 and enabled from one child, 1500, 15.0 and
    // stone from the other. A process that wrote back a stale copy of the whole suite would leave
    // an earlier value among them.
    EXPECT_EQ(Setting::waterPortion().value(), kRounds);
    EXPECT_EQ(Setting::waterGoalCups().value(), kRounds / 2.0);
    EXPECT_EQ(Setting::sendHalfOfFastingNotification().value(), BooleanOption::enabled);
    EXPECT_EQ(Setting::rateFPNumberInARow().value(), kRounds * 10);
    EXPECT_EQ(Setting::basicWindowLength().value(), kRounds / 10.0);
    EXPECT_EQ(Setting::weightUnit().value(), WeightUnit::stone);
}

}  // namespace
}  // namespace ostrel
