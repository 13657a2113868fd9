/*
 * Tests how a fasting goal schedule finds the next eating window: a fast runs for the goal, a
 * window opens where it ends, and the next fast starts where that window closes. Queries pass a
 * moment or a window, and expectWindow compares the answer's start and length. Updating the
 * previous window moves the point the chain runs from, while updating the upcoming one stores an
 * override for a single fast. Further tests cover where the search gives up, clock changes,
 * equality, JSON in both date forms, decoding errors and calls that end the process. Tests built
 * on the fixture run in New York time.
 */
#include <gtest/gtest.h>

#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "ScheduleTestSupport.h"
#include "platform/coding/CodingErrors.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using schedule_testing::at;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;
using Mode = FastingGoalSchedule::Mode;

// Goals and window durations are in seconds, while WindowType::timed and expectWindow take hours,
// so goals are written as a multiple of this.
constexpr double kHour = 3600;

// Empty hours mean the window must be open, with no duration at all. A failed ASSERT_TRUE returns
// from this helper only, so the calling test carries on.
void expectWindow(const std::shared_ptr<Window>& actual, Date start, std::optional<double> hours) {
    ASSERT_TRUE(actual);
    EXPECT_EQ(actual->startDate().timeIntervalSinceReferenceDate(),
              start.timeIntervalSinceReferenceDate());
    EXPECT_EQ(actual->duration(), hours ? std::optional(*hours * kHour) : std::nullopt);
}

class FastingGoalScheduleTest : public ::testing::Test {
  protected:
    // The defaults add up to a 24-hour cycle, 16 hours of fasting and 8 of eating, so windows
    // recur at the same clock time unless the clocks change.
    FastingGoalSchedule make(Date start, Mode mode = Mode::repeating(),
                             double target = 16 * kHour) {
        return FastingGoalSchedule(mode, target, WindowType::timed(8), start);
    }

    // Members initialise in declaration order, so the time zone is in force before at() builds
    // mondayEvening_. Keep env_ first.
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
    const Date mondayEvening_ = at(2024, 3, 4, 20);  // Monday 4 March 2024
};

TEST_F(FastingGoalScheduleTest, ChainsFastsFromTheStart) {
    auto schedule = make(mondayEvening_);
    EXPECT_EQ(schedule.type(), ScheduleType::fastingGoal(ScheduleType::RepeatStrategy::repeating));
    // Monday 20:00 + 16 h = Tuesday 12:00.
    expectWindow(schedule.nextEatingWindow(mondayEvening_), at(2024, 3, 5, 12), 8);
    // Tuesday's window opened before the moment asked about, so the chain goes one step on: it
    // closes at 20:00, and 16 hours later is Wednesday 12:00.
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 6, 10)), at(2024, 3, 6, 12), 8);
    // Given a window instead of a moment, the search continues from that window's end, Tuesday
    // 20:00.
    expectWindow(schedule.nextEatingWindow(Window(at(2024, 3, 5, 12), at(2024, 3, 5, 20))),
                 at(2024, 3, 6, 12), 8);
}

TEST_F(FastingGoalScheduleTest, MostRecentWindowStartsTheChain) {
    // A fast ending on the most recent window's day moves to the following midnight.
    auto schedule = make(at(2024, 3, 3), Mode::repeating(), 12 * kHour);
    // The fast runs from the window's end, not from the schedule's start: 09:00 + 12 h = 21:00,
    // still 4 March, so the expected start is 5 March 00:00.
    schedule.updatePreviousEatingWindow(
        std::make_shared<Window>(at(2024, 3, 4, 8), at(2024, 3, 4, 9)));
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 4, 10)), at(2024, 3, 5), 8);

    // An open most recent window: the fast starts 20 hours after it opened.
    auto open = make(at(2024, 3, 3));
    // 08:00 + 20 h puts the start of the fast at 04:00 on 5 March, and the 16-hour goal then ends
    // at 20:00.
    auto previous = std::make_shared<Window>(at(2024, 3, 4, 8), std::nullopt);
    open.updatePreviousEatingWindow(previous);
    // Shared pointers compare by identity, so this checks that the schedule does not hand back the
    // caller's own object.
    EXPECT_NE(open.mostRecentWindow(), previous);
    expectWindow(open.nextEatingWindow(at(2024, 3, 4, 9)), at(2024, 3, 5, 20), 8);

    // A most recent window long before the start: the answer is D + the goal.
    auto stale = make(at(2024, 3, 10));
    // The fast after this window would end on 2 March at 01:00, well before the start on 10 March,
    // so the answer is counted from the moment asked about instead.
    stale.updatePreviousEatingWindow(
        std::make_shared<Window>(at(2024, 3, 1, 8), at(2024, 3, 1, 9)));
    expectWindow(stale.nextEatingWindow(at(2024, 3, 10, 9)),
                 at(2024, 3, 10, 9).addingTimeInterval(16 * kHour), 8);
    // Passing null clears the stored window.
    stale.updatePreviousEatingWindow(nullptr);
    EXPECT_FALSE(stale.mostRecentWindow());
}

TEST_F(FastingGoalScheduleTest, SingleFastEndsAfterItsDay) {
    auto schedule = make(mondayEvening_, Mode::singleFast(at(2024, 3, 4, 9)));
    EXPECT_EQ(schedule.type(), ScheduleType::fastingGoal(ScheduleType::RepeatStrategy::single));
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 4, 21)), at(2024, 3, 5, 12), 8);
    // Tuesday's window opened at 12:00, before the moment asked about, and a single fast has no
    // second one to move on to, so the answer is null.
    EXPECT_FALSE(schedule.nextEatingWindow(at(2024, 3, 5, 21)));
}

TEST_F(FastingGoalScheduleTest, EditedUpcomingWindowBecomesAOneOffOverride) {
    auto schedule = make(at(2024, 3, 1));
    schedule.updatePreviousEatingWindow(
        std::make_shared<Window>(at(2024, 3, 4, 12), at(2024, 3, 4, 20)));
    // The edit is stored as the fast that leads to it: the previous window closed at 20:00, so a
    // 14:00 opening makes an 18-hour fast, and 14:00 to 20:00 makes a 6-hour window.
    schedule.updateUpcomingEatingWindow(
        std::make_shared<Window>(at(2024, 3, 5, 14), at(2024, 3, 5, 20)));
    ASSERT_TRUE(schedule.explicitOverride());
    EXPECT_EQ(
        *schedule.explicitOverride(),
        (FastingGoalSchedule::Override{at(2024, 3, 4, 20), 18 * kHour, WindowType::timed(6)}));
    EXPECT_EQ(schedule.startDate(), at(2024, 3, 4, 20));
    // The override's goal applies only to a fast starting at exactly its start time. One second
    // later the regular 16 hours are back.
    EXPECT_EQ(schedule.targetFastingDuration(at(2024, 3, 4, 20)), 18 * kHour);
    EXPECT_EQ(schedule.targetFastingDuration(at(2024, 3, 4, 20, 0, 1)), 16 * kHour);

    const auto edited = schedule.nextEatingWindow(at(2024, 3, 5));
    expectWindow(edited, at(2024, 3, 5, 14), 6);
    // The override is used up after one cycle: the edited window closes at 20:00, and the regular
    // goal and 8-hour window follow from there.
    expectWindow(schedule.nextEatingWindow(*edited), at(2024, 3, 6, 12), 8);

    // An edited window that starts before the fast would: a zero-length fast at its start.
    schedule.updateUpcomingEatingWindow(std::make_shared<Window>(at(2024, 3, 4, 19), std::nullopt));
    EXPECT_EQ(*schedule.explicitOverride(),
              (FastingGoalSchedule::Override{at(2024, 3, 4, 19), 0, WindowType::flexible()}));
    EXPECT_EQ(schedule.startDate(), at(2024, 3, 4, 19));
}

TEST_F(FastingGoalScheduleTest, OverrideFromAnOverlongOrNegativeWindowStaysReadable) {
    auto schedule = make(at(2024, 3, 4, 20));
    // This window lasts 25 hours and is stored as 20. Decoding rejects a timed window of 21 hours,
    // so without the limit the schedule could not be read back from its own JSON.
    schedule.updateUpcomingEatingWindow(
        std::make_shared<Window>(at(2024, 3, 5, 12), at(2024, 3, 6, 13)));
    EXPECT_EQ(schedule.explicitOverride()->windowType, WindowType::timed(20));
    auto back = fromJSON<std::shared_ptr<FastingGoalSchedule>>(toJSON(schedule, true), true);
    EXPECT_TRUE(back->isEqual(schedule));

    // The end is an hour before the start, and the length is stored as 0 instead of -1.
    schedule.updateUpcomingEatingWindow(
        std::make_shared<Window>(at(2024, 3, 5, 12), at(2024, 3, 5, 11)));
    EXPECT_EQ(schedule.explicitOverride()->windowType, WindowType::timed(0));
    EXPECT_NO_THROW(fromJSON<std::shared_ptr<FastingGoalSchedule>>(toJSON(schedule)));
}

TEST_F(FastingGoalScheduleTest, SearchEndsWhenTheChainCannotMove) {
    FastingGoalSchedule still(Mode::repeating(), 0, WindowType::timed(0), mondayEvening_);
    // A window that starts exactly at the moment asked about counts as the next one.
    expectWindow(still.nextEatingWindow(mondayEvening_), mondayEvening_, 0);
    // With no fast and no window length, each step lands on the same instant. The search has to
    // notice this and return null instead of looping.
    EXPECT_FALSE(still.nextEatingWindow(mondayEvening_.addingTimeInterval(1)));

    // The same through an edited zero-length window.
    auto schedule = make(mondayEvening_);
    // The override is a zero-length fast and window at 18:00, so the next fast starts at 18:00
    // again and meets the same override.
    schedule.updateUpcomingEatingWindow(
        std::make_shared<Window>(at(2024, 3, 4, 18), at(2024, 3, 4, 18)));
    EXPECT_FALSE(schedule.nextEatingWindow(at(2024, 3, 5)));

    // A negative goal whose fast the following-midnight rule keeps starting at Tuesday 08:00.
    auto held = make(at(2024, 3, 1), Mode::repeating(), -20 * kHour);
    held.updatePreviousEatingWindow(
        std::make_shared<Window>(at(2024, 3, 4, 12), at(2024, 3, 4, 20)));
    // Monday 20:00 - 20 h = Monday 00:00, the most recent window's day, so it moves to Tuesday
    // 00:00. That window closes at 08:00, and 08:00 - 20 h = Monday 12:00 moves to the same
    // midnight again.
    expectWindow(held.nextEatingWindow(at(2024, 3, 5)), at(2024, 3, 5), 8);
    EXPECT_FALSE(held.nextEatingWindow(at(2024, 3, 6)));
}

// A negative goal walks the chain backwards, a day at a time, until a window falls before
// the start, which answers the moment plus the goal; however the goal got there.
TEST_F(FastingGoalScheduleTest, NegativeGoalChainsBackToTheStart) {
    constexpr double goal = -30 * kHour;
    const Date start = at(2024, 3, 1);
    FastingGoalSchedule initialised(Mode::repeating(), goal, WindowType::timed(8), start);
    auto set = make(start);
    set.setTargetFastingDuration(goal);
    std::string json = toJSON(make(start));
    // Swaps the encoded 16-hour goal for -30 hours in seconds, so the negative value comes in
    // through decoding.
    json.replace(json.find("57600"), 5, "-108000");
    auto decoded = fromJSON<std::shared_ptr<FastingGoalSchedule>>(json);

    const std::pair<const char*, FastingGoalSchedule*> cases[] = {
        {"initialiser", &initialised}, {"setter", &set}, {"decoding", decoded.get()}};
    for (const auto& [name, schedule] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(schedule->targetFastingDuration(), goal);
        schedule->updatePreviousEatingWindow(
            std::make_shared<Window>(at(2024, 3, 4, 12), at(2024, 3, 4, 20)));
        // Sunday 14:00, Saturday 16:00, then Thursday 20:00, before the start.
        expectWindow(schedule->nextEatingWindow(at(2024, 3, 5)),
                     at(2024, 3, 5).addingTimeInterval(goal), 8);
    }
}

TEST_F(FastingGoalScheduleTest, SearchFromAFarPastStartIsCapped) {
    const Date asked = at(2024, 3, 4, 13);
    // One fast and window a day: fifty years fit within the cap, sixty do not.
    auto fifty = make(asked.addingTimeInterval(-50 * 365.0 * 86400));
    ASSERT_TRUE(fifty.nextEatingWindow(asked));
    EXPECT_FALSE(fifty.nextEatingWindow(asked)->startDate() < asked);
    EXPECT_FALSE(make(asked.addingTimeInterval(-60 * 365.0 * 86400)).nextEatingWindow(asked));
}

TEST_F(FastingGoalScheduleTest, GoalCountsAbsoluteHoursAcrossTheSpringChange) {
    auto schedule = make(at(2024, 3, 9, 20));  // 01:00Z on 10 March
    const auto next = schedule.nextEatingWindow(at(2024, 3, 9, 20));
    // Stops the test before the pointer is dereferenced below.
    ASSERT_TRUE(next);
    // The clocks skip an hour overnight, so 16 elapsed hours after 20:00 read 13:00, not 12:00.
    // The epoch value checks this without relying on local time.
    EXPECT_EQ(next->startDate().timeIntervalSince1970(), 1710090000);  // 17:00Z = 13:00 EDT
    expectWindow(next, at(2024, 3, 10, 13), 8);
}

TEST(FastingGoalScheduleBerlinTest, FollowingMidnightAcrossTheSpringChange) {
    // Uses plain TEST with its own environment, since the fixture would set New York. It must come
    // before the at() calls.
    platform::testing::ScopedEnvironment env{"Europe/Berlin", "en_US"};
    FastingGoalSchedule schedule(Mode::repeating(), 12 * kHour, WindowType::timed(8),
                                 at(2024, 3, 30));
    schedule.updatePreviousEatingWindow(
        std::make_shared<Window>(at(2024, 3, 31, 8), at(2024, 3, 31, 9)));
    const auto next = schedule.nextEatingWindow(at(2024, 3, 31, 10));
    ASSERT_TRUE(next);
    // The fast ends at 21:00 on the window's day and moves to midnight. 31 March has only 23 hours
    // in Berlin, so adding 24 hours to its midnight would give 01:00 instead.
    EXPECT_EQ(next->startDate().timeIntervalSince1970(), 1711922400);  // 1 April 00:00 CEST
}

TEST_F(FastingGoalScheduleTest, EqualityAndDescription) {
    auto a = make(mondayEvening_);
    auto b = make(mondayEvening_.addingTimeInterval(0.5));
    b.updatePreviousEatingWindow(std::make_shared<Window>(mondayEvening_, std::nullopt));
    // Equality tolerates a half-second difference in start and ignores the most recent window,
    // which only b has. A full second already counts as different.
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(make(mondayEvening_.addingTimeInterval(1))));
    EXPECT_FALSE(a.isEqual(make(mondayEvening_, Mode::singleFast(mondayEvening_))));
    EXPECT_FALSE(a.isEqual(make(mondayEvening_, Mode::repeating(), 15 * kHour)));
    EXPECT_EQ(a.description(),
              "RepeatingFastingGoalSchedule { targetFastingDuration: 16.0 hours, windowType: "
              "timed(hours: 8.0) }");
    EXPECT_EQ(FastingGoalSchedule(Mode::singleFast(mondayEvening_), 5400, WindowType::flexible(),
                                  mondayEvening_)
                  .description(),
              "FastingGoalSchedule { targetFastingDuration: 1.5 hours, windowType: flexible }");
}

TEST_F(FastingGoalScheduleTest, JSONForms) {
    FastingGoalSchedule fresh(Mode::repeating(), 57600, WindowType::timed(8), Date(731000000));
    // The text is compared whole, so key order matters, and empty optional fields must be written
    // as null, not left out.
    const std::string freshJSON =
        R"({"targetFastingDuration":57600,"windowType":{"typeName":"timed","durationInHours":8},)"
        R"("mostRecentWindow":null,"mode":{"modeName":"repeating"},"startDate":731000000,"explicitOverride":null})";
    EXPECT_EQ(toJSON(fresh), freshJSON);

    FastingGoalSchedule full(Mode::singleFast(Date(731000000)), 57600, WindowType::flexible(),
                             Date(731000000));
    full.setMostRecentWindow(std::make_shared<Window>(Date(730990000), Date(730993600)));
    full.setExplicitOverride(
        FastingGoalSchedule::Override{Date(730993600), 3600, WindowType::timed(2)});
    const std::string fullJSON =
        R"({"targetFastingDuration":57600,"windowType":{"typeName":"flexible"},)"
        R"("mostRecentWindow":{"startDate":"2024-03-01T12:46:40Z","endDate":"2024-03-01T13:46:40Z"},)"
        R"("mode":{"modeName":"singleFast","date":"2024-03-01T15:33:20Z"},"startDate":"2024-03-01T15:33:20Z",)"
        R"("explicitOverride":{"fastStartTime":"2024-03-01T13:46:40Z","targetFastingDuration":3600,)"
        R"("windowType":{"typeName":"timed","durationInHours":2}}})";
    // The second argument switches dates from plain seconds to ISO 8601 text, and reading back
    // needs the same flag.
    EXPECT_EQ(toJSON(full, true), fullJSON);
    auto back = fromJSON<std::shared_ptr<FastingGoalSchedule>>(fullJSON, true);
    EXPECT_TRUE(back->isEqual(full));
    ASSERT_TRUE(back->mostRecentWindow());
    // Compared separately because isEqual on the schedule ignores the most recent window.
    EXPECT_TRUE(back->mostRecentWindow()->isEqual(*full.mostRecentWindow()));

    // Absent optional keys decode like null. The goal of 700000 is above the 604800 that
    // setTargetFastingDuration accepts, yet decoding keeps it unchanged.
    auto sparse = fromJSON<std::shared_ptr<FastingGoalSchedule>>(
        R"({"targetFastingDuration":700000,"windowType":{"typeName":"flexible"},"mode":{"modeName":"repeating"},"startDate":0})");
    EXPECT_FALSE(sparse->mostRecentWindow());
    EXPECT_FALSE(sparse->explicitOverride());
    EXPECT_EQ(sparse->targetFastingDuration(), 700000);
}

TEST_F(FastingGoalScheduleTest, DecodingErrors) {
    using Kind = platform::DecodingError::Kind;
    struct Case {
        const char* json;
        Kind kind;
        // Null means that only the error kind is checked.
        const char* description;
    };
    // A present but incomplete explicitOverride is an error, unlike a missing one, which decodes
    // as empty.
    const Case cases[] = {
        {R"({"targetFastingDuration":1,"windowType":{"typeName":"flexible"},"mode":{"modeName":"weekly"},"startDate":0})",
         Kind::dataCorrupted, "Invalid FastingGoalSchedule.Mode value"},
        {R"({"targetFastingDuration":1,"windowType":{"typeName":"flexible"},"mode":{"modeName":"singleFast"},"startDate":0})",
         Kind::keyNotFound, nullptr},
        {R"({"windowType":{"typeName":"flexible"},"mode":{"modeName":"repeating"},"startDate":0})",
         Kind::keyNotFound, nullptr},
        {R"({"targetFastingDuration":1,"windowType":{"typeName":"timed","durationInHours":21},"mode":{"modeName":"repeating"},"startDate":0})",
         Kind::dataCorrupted, "Invalid Timed Window duration (expected some number of hours)"},
        {R"({"targetFastingDuration":1,"windowType":{"typeName":"flexible"},"mode":{"modeName":"repeating"},"startDate":0,"explicitOverride":{"fastStartTime":0}})",
         Kind::keyNotFound, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            fromJSON<std::shared_ptr<FastingGoalSchedule>>(c.json);
            // Reached only if decoding did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            if (c.description) {
                EXPECT_EQ(error.context().debugDescription, c.description);
            }
        }
    }
}

TEST(FastingGoalScheduleDeathTest, MisusesEndTheProcess) {
    FastingGoalSchedule schedule(Mode::repeating(), 57600, WindowType::flexible(), Date(0));
    // Exactly seven days, 7 * 86400 s, is still accepted; one second more ends the process.
    schedule.setTargetFastingDuration(604800);
    // EXPECT_DEATH runs the call in a child process and matches its error output against a regular
    // expression, hence the escaped parentheses.
    EXPECT_DEATH(schedule.setTargetFastingDuration(604801),
                 "`targetFastingDuration` \\(604801.0\\) is greater than the maximum allowed "
                 "fasting duration.");
    alignas(std::max_align_t) char coder[16];  // never read: the calls stop first
    EXPECT_DEATH(schedule.encodeWithCoder(*reinterpret_cast<platform::NSCoder*>(coder)),
                 "`FastingGoalSchedule` was added after `NSCoding` support was removed.");
}

}  // namespace
}  // namespace ostrel
