/*
 * Checks a schedule that holds one shared window: looking it up, replacing it, comparing,
 * describing and storing it as JSON. Lookups take a date or a window; a window is first turned
 * into a date one second after its end, or after its start if it is open. The fixture holds a
 * Berlin zone and an en_US locale for the length of each test, which at() and the description text
 * depend on.
 */
#include <gtest/gtest.h>

#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "ScheduleTestSupport.h"
#include "platform/coding/CodingErrors.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using schedule_testing::at;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;

class SingleWindowScheduleTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment env_{"Europe/Berlin", "en_US"};
};

TEST_F(SingleWindowScheduleTest, YieldsACopyUntilTheWindowHasBegun) {
    const Date start = at(2024, 3, 6, 12);
    auto held = std::make_shared<Window>(start, start.addingTimeInterval(8 * 3600));
    SingleWindowSchedule schedule(held);
    EXPECT_EQ(schedule.type(), ScheduleType::single());

    auto next = schedule.nextEatingWindow(start);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isEqual(*held));
    // This compares pointers: the result equals the held window in value but is another object, so
    // clearing its end below leaves the schedule's own window timed.
    EXPECT_NE(next, held);
    next->setEndDate(std::nullopt);
    EXPECT_TRUE(held->endDate());

    // Asking at the start itself still finds the window, while one second later it counts as begun
    // and is no longer offered.
    EXPECT_FALSE(schedule.nextEatingWindow(start.addingTimeInterval(1)));
    EXPECT_FALSE(schedule.nextEatingWindow(*held));  // asks from 1 s after its end

    auto replacement = std::make_shared<Window>(start.addingTimeInterval(86400), std::nullopt);
    schedule.updateUpcomingEatingWindow(replacement);
    EXPECT_EQ(schedule.window(), replacement);
    // Neither call may drop the replacement. It starts a day after start, so a lookup one hour
    // after start still finds it ahead.
    schedule.updatePreviousEatingWindow(nullptr);
    schedule.didBecomeActive(start);
    EXPECT_TRUE(schedule.nextEatingWindow(start.addingTimeInterval(3600)));
}

TEST_F(SingleWindowScheduleTest, SharedLookupStartsOneSecondAfterTheWindow) {
    const Date start = at(2024, 3, 6, 12);
    SingleWindowSchedule schedule(
        std::make_shared<Window>(start.addingTimeInterval(1), std::nullopt));
    // The held window starts at start + 1 s, exactly the moment asked from here. The timed window
    // below ends at start + 1 s, so it asks from start + 2 s and comes too late.
    EXPECT_TRUE(schedule.nextEatingWindow(Window(start, std::nullopt)));  // open: start + 1 s
    EXPECT_FALSE(
        schedule.nextEatingWindow(Window(start, start.addingTimeInterval(1))));  // end + 1 s
}

TEST_F(SingleWindowScheduleTest, EqualityAndDescription) {
    const Date start = at(2024, 3, 6, 12);
    auto a = std::make_shared<Window>(start, std::nullopt);
    auto b = std::make_shared<Window>(start, std::nullopt);
    a->setNoteId("a");
    b->setNoteId("b");
    // The note ids differ and the schedules are still equal; a different end date is enough to
    // make them unequal.
    EXPECT_TRUE(SingleWindowSchedule(a).isEqual(SingleWindowSchedule(b)));
    EXPECT_FALSE(SingleWindowSchedule(a).isEqual(
        SingleWindowSchedule(std::make_shared<Window>(start, start.addingTimeInterval(60)))));
    EXPECT_EQ(SingleWindowSchedule(a).description(),
              "SingleWindowSchedule { Flexible window on Mar 6 2024 (12:00 PM - ...) }");
}

TEST_F(SingleWindowScheduleTest, JSONForm) {
    // 731000000 s after the start of 2001 is 8460 days and 56000 s, which gives 1 March 2024,
    // 15:33:20 UTC.
    SingleWindowSchedule schedule(std::make_shared<Window>(Date(731000000), std::nullopt));
    EXPECT_EQ(toJSON(schedule), R"({"scheduledWindow":{"startDate":731000000}})");
    EXPECT_EQ(toJSON(schedule, true),
              R"({"scheduledWindow":{"startDate":"2024-03-01T15:33:20Z"}})");
    auto back = fromJSON<std::shared_ptr<SingleWindowSchedule>>(toJSON(schedule, true), true);
    EXPECT_TRUE(back->isEqual(schedule));

    for (const char* json :
         {R"({})", R"({"scheduledWindow":{"endDate":1}})", R"({"scheduledWindow":null})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(fromJSON<std::shared_ptr<SingleWindowSchedule>>(json),
                     platform::DecodingError);
    }
}

}  // namespace
}  // namespace ostrel
