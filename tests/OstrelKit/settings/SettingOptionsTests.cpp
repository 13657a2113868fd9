/*
 * Checks the raw values of the option types and the parts of Setting that combine several keys.
 * The option tests need no store. The migration and window type tests put raw values under the
 * keys, call Setting and compare both the answer and what the store holds afterwards. The duration
 * test pins the clock and installs a process-wide provider for fasting times, which it has to take
 * out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/schedules/WindowHistoryDuration.h"
#include "OstrelKit/settings/SettingOptions.h"
#include "OstrelKit/settings/Settings.h"
#include "SettingsFixture.h"
#include "platform/testing/FakeClock.h"

namespace ostrel {
namespace {

using platform::Date;
using platform::PropertyListValue;
using testing::SettingsTest;

// Each pair must survive the way from option to raw text and back, and each refused text must give
// none. Callers name the type themselves, because it cannot be deduced from nested brace lists.
template <class A>
void expectStringOption(const std::vector<std::pair<A, std::string>>& cases,
                        const std::vector<std::string>& refused) {
    for (const auto& [option, raw] : cases) {
        EXPECT_EQ(option.rawValue(), raw);
        EXPECT_EQ(A::fromRawValue(raw), option) << raw;
        // Hashing feeds exactly the raw text.
        EXPECT_EQ(std::hash<A>()(option), std::hash<std::string_view>()(raw)) << raw;
    }
    for (const auto& raw : refused) EXPECT_EQ(A::fromRawValue(raw), std::nullopt) << raw;
}

TEST(SettingOptions, RawValuesAndHashes) {
    EXPECT_EQ(BasicWindowScheduleType::fromRawValue(0), BasicWindowScheduleType::timed);
    EXPECT_EQ(BasicWindowScheduleType::fromRawValue(1), BasicWindowScheduleType::flexible);
    EXPECT_EQ(BasicWindowScheduleType::fromRawValue(2), std::nullopt);
    EXPECT_EQ(BasicWindowScheduleType::fromRawValue(-1), std::nullopt);
    EXPECT_NE(std::hash<BasicWindowScheduleType>()(BasicWindowScheduleType::timed),
              std::hash<BasicWindowScheduleType>()(BasicWindowScheduleType::flexible));

    expectStringOption<WindowHistoryDisplayMode>(
        {{WindowHistoryDisplayMode::windowDuration, "windowDuration"},
         {WindowHistoryDisplayMode::fastingDuration, "fastingDuration"}},
        {"WindowDuration", "fastingduration", ""});
    EXPECT_EQ(WindowHistoryDisplayMode(WindowHistoryDisplayMode::windowDuration).maxHours(), 10.0);
    EXPECT_EQ(WindowHistoryDisplayMode::fromRawValue("fastingDuration")->maxHours(), 24.0);

    expectStringOption<BooleanOption>(
        {{BooleanOption::enabled, "enabled"}, {BooleanOption::disabled, "disabled"}},
        {"Enabled", "true", "1"});
    EXPECT_EQ(BooleanOption::from(true), BooleanOption::enabled);
    EXPECT_TRUE(BooleanOption::from(true).booleanValue());
    EXPECT_FALSE(BooleanOption::from(false).booleanValue());

    const std::vector<std::pair<FastingPlan, std::string>> plans = {
        {FastingPlan::easyStartDiet, "easyStartDiet"},
        {FastingPlan::skipBreakfast, "skipBreakfast"},
        {FastingPlan::leangainsDiet, "leangainsDiet"},
        {FastingPlan::leangainsDietPlus, "leangainsDietPlus"},
        {FastingPlan::theWarriorDiet, "theWarriorDiet"},
        {FastingPlan::omadDiet, "OMADDiet"}};
    // The position is checked along with the text, from easyStartDiet at 0 to omadDiet at 5, so a
    // case inserted or moved in the enumeration fails here even when the raw texts are unchanged.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(static_cast<FastingPlan::Value>(plans[i].first)),
                  i);  // declared order
        EXPECT_EQ(plans[i].first.rawValue(), plans[i].second);
        EXPECT_EQ(FastingPlan::fromRawValue(plans[i].second), plans[i].first);
    }
    EXPECT_EQ(FastingPlan::fromRawValue("omad"), std::nullopt);
}

TEST_F(SettingsTest, MigrationCopiesUsableLegacyValuesOnlyIntoEmptyKeys) {
    const struct {
        const char* name;
        std::optional<PropertyListValue> legacyGoal, legacyUnit, currentGoal, currentUnit;
        // An empty optional means that the key is absent, before the migration as well as after
        // it. Goal and unit are judged separately: the integer 70 arrives as the real 70.0, while
        // "70" as text and the unknown unit "kg" are not copied at all.
        std::optional<PropertyListValue> expectedGoal, expectedUnit;
    } cases[] = {
        {"number goal", 70, {}, {}, {}, 70.0, {}},
        {"real goal and unit", 65.5, "stone", {}, {}, 65.5, "stone"},
        {"goal as text", "70", {}, {}, {}, {}, {}},
        {"unknown unit", {}, "kg", {}, {}, {}, {}},
        {"unit with a capital", {}, "Pounds", {}, {}, {}, {}},
        {"nothing legacy", {}, {}, {}, {}, {}, {}},
        {"goal set since", 70, "pounds", 80.0, "kilograms", 80.0, "kilograms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, so both the old and the current keys are cleared each time. A
        // goal copied for one row would otherwise count as already set and block the copy in the
        // next.
        for (const char* key : {"Tutorial.weightGoal", "Tutorial.weightGoalUnit",
                                "TutorialWeightGoal", "TutorialWeightGoalUnit"}) {
            store().removeObject(key);
        }
        if (c.legacyGoal) put(*c.legacyGoal, "Tutorial.weightGoal");
        if (c.legacyUnit) put(*c.legacyUnit, "Tutorial.weightGoalUnit");
        if (c.currentGoal) put(*c.currentGoal, "TutorialWeightGoal");
        if (c.currentUnit) put(*c.currentUnit, "TutorialWeightGoalUnit");
        Setting::migrateLegacyOprions316();
        EXPECT_EQ(stored("TutorialWeightGoal"), c.expectedGoal);
        EXPECT_EQ(stored("TutorialWeightGoalUnit"), c.expectedUnit);
        // The legacy keys stay as they were.
        EXPECT_EQ(stored("Tutorial.weightGoal"), c.legacyGoal);
        EXPECT_EQ(stored("Tutorial.weightGoalUnit"), c.legacyUnit);
    }
}

TEST_F(SettingsTest, MigrationRunAgainKeepsAGoalSetSince) {
    put(70, "Tutorial.weightGoal");
    Setting::migrateLegacyOprions316();
    EXPECT_EQ(Setting::weightGoal().value(), 70.0);
    Setting::weightGoal().update(62.0);
    Setting::weightGoalUnit().update(WeightUnit::kilograms);
    // The old unit turns up only after a current one has been chosen. The second run must pass
    // over both keys, giving 62.0 and not 70, kilograms and not stone.
    put("stone", "Tutorial.weightGoalUnit");
    Setting::migrateLegacyOprions316();
    EXPECT_EQ(Setting::weightGoal().value(), 62.0);
    EXPECT_EQ(Setting::weightGoalUnit().value(), WeightUnit::kilograms);
}

TEST_F(SettingsTest, WindowTypeCombinesTypeAndLength) {
    EXPECT_EQ(Setting::windowType(), WindowType::timed(5.0));

    Setting::updateWindowType(WindowType::timed(8.0));
    // Switching to flexible writes the type alone. The 8.0 stays under the length key, so a later
    // return to timed finds the former length again.
    Setting::updateWindowType(WindowType::flexible());
    EXPECT_EQ(stored("OLWindowTypeSettingPath"), PropertyListValue(std::int64_t{1}));
    EXPECT_EQ(stored("OLWindowLengthSettingPath"), PropertyListValue(8.0));
    EXPECT_EQ(Setting::windowType(), WindowType::flexible());
    EXPECT_EQ(Setting::basicWindowLength().value(), 8.0);

    put(2, "OLWindowTypeSettingPath");  // names no case: timed, with the stored length
    EXPECT_EQ(Setting::windowType(), WindowType::timed(8.0));
    // Zero is a length like another and must not be mistaken for a missing one, which would read
    // as 5.0.
    Setting::updateWindowType(WindowType::timed(0.0));
    EXPECT_EQ(stored("OLWindowTypeSettingPath"), PropertyListValue(std::int64_t{0}));
    EXPECT_EQ(Setting::windowType(), WindowType::timed(0.0));
}

TEST_F(SettingsTest, WindowTypeNeverYieldsALengthThatCannotBeStored) {
    // A length of 20.0 is still accepted, while 20.5 and -1.0 fall back to the default of 5.0. NaN
    // needs its row because it compares false with everything, so a check that only looks for
    // values below or above the limits would let it through.
    const struct {
        PropertyListValue length;
        double hours;
    } cases[] = {
        {20.0, 20.0},
        {19.5, 19.5},
        {20.5, 5.0},
        {-1.0, 5.0},
        {std::numeric_limits<double>::infinity(), 5.0},
        {std::nan(""), 5.0},
        {1e300, 5.0},
    };
    put(0, "OLWindowTypeSettingPath");
    for (const auto& c : cases) {
        put(c.length, "OLWindowLengthSettingPath");
        const WindowType type = Setting::windowType();
        EXPECT_TRUE(type.isStorable());
        EXPECT_EQ(type.hours(), c.hours);
    }
}

TEST_F(SettingsTest, RelevantDurationOfAWindow) {
    platform::testing::FakeClock clock(Date(800000000.0));
    const WindowHistoryDisplayMode windowMode(WindowHistoryDisplayMode::windowDuration);
    const WindowHistoryDisplayMode fastingMode(WindowHistoryDisplayMode::fastingDuration);

    // With no end date the window runs up to the clock's present time, so a start 7200 seconds ago
    // gives exactly 7200.
    const Window open(clock.now().addingTimeInterval(-7200), std::nullopt);
    EXPECT_EQ(relevantDuration(windowMode, open), 7200.0);
    const Window closed(Date(790000000.0), Date(790003600.0));
    EXPECT_EQ(relevantDuration(windowMode, closed), 3600.0);

    // Without the window manager nothing answers: no fast.
    EXPECT_EQ(relevantDuration(fastingMode, closed), 0.0);
    std::optional<Date> askedWith;
    // The provider captures locals by reference and outlives this call, so it must be removed
    // before the test returns. It answers 50400 seconds, which is 14 hours, for one window and
    // none for others; a missing answer becomes 0.0.
    WindowHistoryDisplayMode::setFastDurationProvider([&](const Window& window, Date reference) {
        askedWith = reference;
        if (!window.endDate()) return std::optional<double>();
        return window.startDate() == closed.startDate() ? std::optional<double>(50400.0)
                                                        : std::nullopt;
    });
    EXPECT_EQ(relevantDuration(fastingMode, closed), 50400.0);
    // The reference date handed to the provider is the present time, not the end of the window.
    EXPECT_EQ(askedWith, clock.now());
    EXPECT_EQ(relevantDuration(fastingMode, open), 0.0);                      // no end date
    EXPECT_EQ(relevantDuration(fastingMode, Window(Date(1), Date(2))), 0.0);  // 7 days or more
    WindowHistoryDisplayMode::setFastDurationProvider(nullptr);
}

}  // namespace
}  // namespace ostrel
