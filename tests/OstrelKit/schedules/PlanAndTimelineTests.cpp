/*
 * Pins down the small value types around schedules: plans, control modes, fasting stages, states
 * and schedule types. Raw values are checked in both directions where they are stored, since a
 * renumbered case would change the meaning of saved data. The JSON checks separate a value of the
 * wrong kind, a typeMismatch, from one of the right kind that names no case, which is
 * dataCorrupted. The other tests cover which stage an hour falls into and what makes two values
 * equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "OstrelKit/schedules/FastingTimeline.h"
#include "OstrelKit/schedules/VantrelState.h"
#include "OstrelKit/settings/Plan.h"
#include "OstrelKit/settings/ScheduleType.h"
#include "ScheduleTestSupport.h"
#include "platform/coding/CodingErrors.h"

namespace ostrel {
namespace {

using platform::Date;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;

// The valid raw values run from 1 to 12, and the numbers on either side, 0 and 13, are refused.
TEST(PlanTest, RawValuesAndPredefinedPlans) {
    EXPECT_FALSE(Plan::fromRawValue(0));
    EXPECT_FALSE(Plan::fromRawValue(13));
    EXPECT_FALSE(Plan::fromRawValue(-1));
    EXPECT_EQ(Plan::fromRawValue(1), Plan(Plan::manual));
    EXPECT_EQ(Plan::fromRawValue(12), Plan(Plan::flexibleAdvanced));
    int expected = 1;
    int predefined = 0;
    // Walking the cases against a counter proves that they come in raw value order without gaps.
    // The counter ends one past the last value, at 13.
    for (Plan plan : Plan::allCases()) {
        EXPECT_EQ(plan.rawValue(), expected++);
        predefined += plan.isPredefined() ? 1 : 0;
    }
    EXPECT_EQ(expected, 13);
    EXPECT_EQ(predefined, 6);
    // These six and the six predefined ones counted above add up to all twelve, so a new plan has
    // to be placed in one group or the other.
    for (Plan plan : {Plan::manual, Plan::weekly, Plan::daily, Plan::fastingGoal,
                      Plan::flexibleLight, Plan::flexibleAdvanced}) {
        EXPECT_FALSE(plan.isPredefined()) << plan.rawValue();
    }
    EXPECT_TRUE(Plan(Plan::omad).isPredefined());
}

TEST(PlanTest, CodesAsItsRawValue) {
    EXPECT_EQ(toJSON(Plan(Plan::omad)), "10");
    EXPECT_EQ(fromJSON<Plan>("10"), Plan::omad);
    // Caught by hand rather than with EXPECT_THROW because the kind of the error matters.
    // ADD_FAILURE reports the case where nothing is thrown.
    try {
        fromJSON<Plan>("0");
        ADD_FAILURE() << "decoded";
    } catch (const platform::DecodingError& error) {
        EXPECT_EQ(error.kind(), platform::DecodingError::Kind::dataCorrupted);
    }
    try {
        fromJSON<Plan>("\"omad\"");
        ADD_FAILURE() << "decoded";
    } catch (const platform::DecodingError& error) {
        EXPECT_EQ(error.kind(), platform::DecodingError::Kind::typeMismatch);
    }
}

// Unlike plans, these start at 0, so 0 is valid here.
TEST(PlanControlModeTest, RawValues) {
    EXPECT_EQ(PlanControlMode::fromRawValue(0), PlanControlMode(PlanControlMode::auto_));
    EXPECT_EQ(PlanControlMode::fromRawValue(1), PlanControlMode(PlanControlMode::manual));
    EXPECT_FALSE(PlanControlMode::fromRawValue(2));
    EXPECT_FALSE(PlanControlMode::fromRawValue(-1));
    ASSERT_EQ(PlanControlMode::allCases().size(), 2u);
    EXPECT_EQ(PlanControlMode::allCases()[0], PlanControlMode::auto_);
}

TEST(FastingTimelineTest, StageForHours) {
    struct Case {
        double hours;
        std::optional<FastingTimeline> stage;
    };
    // A stage owns its lower bound but not its upper one: 12 and 12.5 are in period4, and 13
    // already belongs to period5. The last stage is the exception and includes its end, 168. Hours
    // outside 0 to 168 have no stage, and neither has NaN, which compares false with any bound.
    const Case cases[] = {
        {0, FastingTimeline::period1},
        {4.5, FastingTimeline::period2},
        {12, FastingTimeline::period4},
        {12.5, FastingTimeline::period4},
        {13, FastingTimeline::period5},
        {120.5, FastingTimeline::period12},
        {168, FastingTimeline::period12},
        {-0.1, std::nullopt},
        {168.1, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(FastingTimeline::obtainTimeline(c.hours), c.stage);
    }
}

// A stage has two ranges. containsPeriod() decides which stage an hour belongs to, so these must
// join up from 0 to 168; period() is separate and may differ, as with period4, where it is 12 to
// 12 against 12 to 13.
TEST(FastingTimelineTest, RangesFollowOneAnotherAndSpansMayOverlap) {
    const auto& all = FastingTimeline::allCases();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all.front().containsPeriod().lowerBound, 0);
    EXPECT_EQ(all.back().containsPeriod().upperBound, 168);
    for (std::size_t i = 1; i < all.size(); ++i) {
        // Exact equality is intended: a gap would leave hours without a stage, and an overlap
        // would give them two.
        EXPECT_EQ(all[i].containsPeriod().lowerBound, all[i - 1].containsPeriod().upperBound);
    }
    EXPECT_EQ(FastingTimeline(FastingTimeline::period4).period(), (FastingHoursRange{12, 12}));
    EXPECT_EQ(FastingTimeline(FastingTimeline::period4).containsPeriod(),
              (FastingHoursRange{12, 13}));
    EXPECT_EQ(FastingTimeline(FastingTimeline::period9).period(), (FastingHoursRange{48, 120}));
}

// Equality takes in the phase, the kind of schedule and its dates. A timed schedule of no length
// isn't a flexible one, even with the same start.
TEST(VantrelStateTest, Equality) {
    const Date t(1000);
    using Schedule = VantrelState::Schedule;
    EXPECT_EQ(VantrelState::fasting(Schedule::flexible(t)),
              VantrelState::fasting(Schedule::flexible(t)));
    EXPECT_NE(VantrelState::fasting(Schedule::flexible(t)),
              VantrelState::eating(Schedule::flexible(t)));
    EXPECT_NE(Schedule::timed(t, Date(2000)), Schedule::timed(t, Date(3000)));
    EXPECT_NE(Schedule::timed(t, t), Schedule::flexible(t));
    EXPECT_EQ(VantrelState::unknown(), VantrelState::unknown());
    EXPECT_TRUE(Schedule::flexible(t).isFlexible());
    EXPECT_FALSE(Schedule::timed(t, t).isFlexible());
}

TEST(ScheduleTypeTest, StrategiesAndRawValues) {
    using Strategy = ScheduleType::RepeatStrategy;
    EXPECT_EQ(ScheduleType::fastingGoal(Strategy::single).repeatStrategy(), Strategy::single);
    EXPECT_TRUE(ScheduleType::fastingGoal(Strategy::single).isAffectedByPreviousWindows());
    EXPECT_FALSE(ScheduleType::daily().isAffectedByPreviousWindows());
    EXPECT_TRUE(ScheduleType::fastingPlan().isAffectedByPreviousWindows());
    EXPECT_EQ(ScheduleType::weekly().repeatStrategy(), Strategy::repeating);
    EXPECT_EQ(ScheduleType::single().repeatStrategy(), Strategy::single);
    // The fasting goal type carries its strategy, and that counts in the comparison.
    EXPECT_NE(ScheduleType::fastingGoal(Strategy::single),
              ScheduleType::fastingGoal(Strategy::repeating));
    EXPECT_NE(ScheduleType::daily(), ScheduleType::weekly());

    // Raw values are matched with their case.
    EXPECT_FALSE(Strategy::fromRawValue("Repeating"));
    EXPECT_EQ(Strategy::fromRawValue("repeating"), Strategy::repeating);
    for (auto [strategy, raw] :
         {std::pair(Strategy::single, "single"), std::pair(Strategy::repeating, "repeating")}) {
        // Hashing must agree with the raw string's own hash, not merely be consistent with
        // equality.
        EXPECT_EQ(std::hash<Strategy>()(strategy), std::hash<std::string_view>()(raw)) << raw;
    }
    EXPECT_EQ((std::unordered_set<Strategy>{Strategy::single, Strategy::single}).size(), 1u);
    EXPECT_EQ(toJSON(Strategy(Strategy::single)), R"("single")");
    EXPECT_EQ(fromJSON<Strategy>(R"("repeating")"), Strategy::repeating);
    try {
        // "weekly" is a schedule type but no strategy; being text, it counts as corrupted data and
        // not as a type mismatch.
        fromJSON<Strategy>(R"("weekly")");
        ADD_FAILURE() << "decoded";
    } catch (const platform::DecodingError& error) {
        EXPECT_EQ(error.kind(), platform::DecodingError::Kind::dataCorrupted);
    }
}

}  // namespace
}  // namespace ostrel
