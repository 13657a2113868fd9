/*
 * Checks how a schedule known only by its base type is stored inside an owner's record and brought
 * back as the right class. Writing puts the schedule's own form under the owner's key and the
 * class name beside it; reading follows that name if it is known and otherwise judges by the
 * record's shape. A slot that can't be read gives a null schedule instead of an exception.
 * Comparison goes through schedulesEqual, which also accepts null on either side.
 */
#include <gtest/gtest.h>

#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "ScheduleTestSupport.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;

// An owner record that keeps one schedule under "schedule", as the window manager does.
struct Owner {
    std::shared_ptr<WindowSchedule> schedule;

    void encode(platform::Encoder& encoder) const {
        auto container = encoder.container();
        // A null schedule writes neither the key nor a class name, so an empty owner becomes {}.
        if (schedule) schedule->encode(*container, "schedule");
    }
    static Owner decode(platform::Decoder& decoder) {
        auto container = decoder.container();
        // The owner's container and the key are passed on, because the class name sits next to the
        // schedule in that container and not inside the schedule's own object.
        return {WindowSchedule::decodeStored(*container, "schedule")};
    }
};

// Makes a new one-hour window on each call, so schedules that compare equal in these tests do so
// by value and not by sharing a window.
std::shared_ptr<Window> templateWindow() {
    return std::make_shared<Window>(Date(731001000), Date(731004600));
}

// Sends the schedule through an owner's JSON text with ISO dates, so what comes back is built from
// the record alone.
std::shared_ptr<WindowSchedule> reloaded(const std::shared_ptr<WindowSchedule>& schedule) {
    return fromJSON<Owner>(toJSON(Owner{schedule}, true), true).schedule;
}

class WindowScheduleStoringTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
};

TEST_F(WindowScheduleStoringTest, EveryKindComesBackAsItself) {
    // The weekday variant maps Tuesday to a null window, so a day without a template has to
    // survive the round trip as well.
    const std::shared_ptr<WindowSchedule> schedules[] = {
        std::make_shared<SingleWindowSchedule>(templateWindow()),
        std::make_shared<RepeatingWindowSchedule>(templateWindow(), Date(731000000)),
        std::make_shared<RepeatingWindowSchedule>(
            WeekdayTemplates{{DayOfWeek::monday, templateWindow()}, {DayOfWeek::tuesday, nullptr}},
            Date(731000000)),
        std::make_shared<FastingPlanWindowSchedule>(templateWindow(), Date(731000000)),
        std::make_shared<FastingGoalSchedule>(FastingGoalSchedule::Mode::repeating(), 57600,
                                              WindowType::timed(8), Date(731000000)),
    };
    for (const auto& schedule : schedules) {
        SCOPED_TRACE(schedule->description());
        const auto back = reloaded(schedule);
        ASSERT_TRUE(back);
        // Dereferencing makes typeid report the dynamic class. The check is needed because a
        // repeating schedule and a fasting plan schedule with the same content count as equal, so
        // equality alone would not notice one turning into the other.
        EXPECT_EQ(typeid(*back), typeid(*schedule));
        EXPECT_EQ(back->type(), schedule->type());
        EXPECT_TRUE(schedulesEqual(back, schedule));
    }
}

TEST_F(WindowScheduleStoringTest, RecordIsTheSchedulesOwnFormWithItsClassBeside) {
    auto repeating = std::make_shared<RepeatingWindowSchedule>(templateWindow(), Date(731000000));
    auto plan = std::make_shared<FastingPlanWindowSchedule>(templateWindow(), Date(731000000));
    // Both repeating kinds write this same body, so the class name beside it is the only thing in
    // the record that tells them apart.
    const std::string record =
        R"({"startDate":731000000,"dailyTemplate":{"startDate":731001000,"endDate":731004600}})";
    EXPECT_EQ(toJSON(Owner{repeating}),
              R"({"schedule":)" + record + R"(,"scheduleClass":"RepeatingWindowSchedule"})");
    EXPECT_EQ(toJSON(Owner{plan}),
              R"({"schedule":)" + record + R"(,"scheduleClass":"FastingPlanWindowSchedule"})");
    EXPECT_EQ(
        toJSON(Owner{std::make_shared<SingleWindowSchedule>(templateWindow())}),
        R"({"schedule":{"scheduledWindow":{"startDate":731001000,"endDate":731004600}},"scheduleClass":"SingleWindowSchedule"})");
    EXPECT_EQ(toJSON(Owner{}), "{}");
}

TEST_F(WindowScheduleStoringTest, RecordsWithoutAClassAreTriedInTheHistoricalOrder) {
    const auto single =
        fromJSON<Owner>(R"({"schedule":{"scheduledWindow":{"startDate":1}}})").schedule;
    EXPECT_EQ(single->type(), ScheduleType::single());
    const auto repeating =
        fromJSON<Owner>(R"({"schedule":{"startDate":0,"dailyTemplate":{"startDate":1}}})").schedule;
    ASSERT_TRUE(repeating);
    // The body fits both repeating kinds, and the fasting plan reading wins. Changing the order in
    // which kinds are tried would change what such records turn into.
    EXPECT_EQ(repeating->type(), ScheduleType::fastingPlan());
    const auto unknownClass =
        fromJSON<Owner>(
            R"({"schedule":{"startDate":0,"dailyTemplate":{"startDate":1}},"scheduleClass":"Elsewhere"})")
            .schedule;
    // An unknown class name is treated like a missing one: the shape decides again, with the same
    // result as above.
    ASSERT_TRUE(unknownClass);
    EXPECT_EQ(unknownClass->type(), ScheduleType::fastingPlan());
    const auto goal =
        fromJSON<Owner>(
            R"({"schedule":{"targetFastingDuration":1,"windowType":{"typeName":"flexible"},"mode":{"modeName":"repeating"},"startDate":0}})")
            .schedule;
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->type(), ScheduleType::fastingGoal(ScheduleType::RepeatStrategy::repeating));
}

TEST_F(WindowScheduleStoringTest, UnreadableSlotsGiveNoSchedule) {
    // The last text shows that a known class name is binding. Its body would be readable as a
    // single schedule, but the name says FastingGoalSchedule, so no other kind is tried and the
    // slot stays empty.
    for (
        const char* json :
        {R"({})", R"({"schedule":null})", R"({"schedule":{"other":1}})", R"({"schedule":7})",
         R"({"schedule":{"scheduledWindow":{"startDate":1}},"scheduleClass":"FastingGoalSchedule"})"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(fromJSON<Owner>(json).schedule);
    }
    // A class name of the wrong type is no name.
    EXPECT_TRUE(
        fromJSON<Owner>(R"({"schedule":{"scheduledWindow":{"startDate":1}},"scheduleClass":3})")
            .schedule);
}

TEST_F(WindowScheduleStoringTest, EqualityOfOptionalSchedules) {
    auto repeating = std::make_shared<RepeatingWindowSchedule>(templateWindow(), Date(731000000));
    auto plan = std::make_shared<FastingPlanWindowSchedule>(templateWindow(), Date(731000000));
    auto single = std::make_shared<SingleWindowSchedule>(templateWindow());
    EXPECT_TRUE(schedulesEqual(nullptr, nullptr));
    EXPECT_FALSE(schedulesEqual(nullptr, single));
    EXPECT_FALSE(schedulesEqual(single, nullptr));
    // Asserted in both directions, so that equality between the two repeating classes stays
    // symmetric whichever one is asked.
    EXPECT_TRUE(schedulesEqual(repeating, plan));
    EXPECT_TRUE(schedulesEqual(plan, repeating));
    EXPECT_FALSE(schedulesEqual(single, repeating));
    EXPECT_TRUE(schedulesEqual(single, std::make_shared<SingleWindowSchedule>(templateWindow())));
}

// A schedule class that the storing code does not know. Its isEqual answers true to everything, so
// a false from schedulesEqual can't have come from there.
class StrangeSchedule : public WindowSchedule {
  public:
    ScheduleType type() const override { return ScheduleType::single(); }
    // Overriding one overload hides the base class's others of the same name; the using line
    // brings them back, as it does for encode below.
    std::shared_ptr<Window> nextEatingWindow(Date) const override { return nullptr; }
    using WindowSchedule::nextEatingWindow;
    void updateUpcomingEatingWindow(const std::shared_ptr<Window>&) override {}
    void updatePreviousEatingWindow(const std::shared_ptr<Window>&) override {}
    void didBecomeActive(Date) override {}
    bool isEqual(const WindowSchedule&) const override { return true; }
    std::string description() const override { return "Strange"; }
    void encode(platform::Encoder&) const override {}
    using WindowSchedule::encode;
};

TEST(WindowScheduleStoringDeathTest, UnknownClassEndsTheProcess) {
    Owner owner{std::make_shared<StrangeSchedule>()};
    // The statement runs in a child process, so owner is still usable afterwards. The pattern is a
    // regular expression, hence the escaped parentheses around the text that description()
    // returns.
    EXPECT_DEATH(toJSON(owner), "Unknown schedule type \\(Strange\\)");
    // Even the same object is not equal to itself here, because its class is not among the known
    // ones.
    EXPECT_FALSE(schedulesEqual(owner.schedule, owner.schedule));
}

}  // namespace
}  // namespace ostrel
