/*
 * Checks which window a repeating schedule offers next, and how its templates, override and start
 * date combine to decide it. Schedules are built from one daily template or from a map of
 * weekdays, then asked for the first window after a given moment. The time zone is fixed in each
 * test, because templates repeat by wall clock and the daylight saving cases depend on it. The
 * remaining tests cover equality, descriptions and the JSON form, including what the decoder
 * refuses.
 */
#include <gtest/gtest.h>

#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "ScheduleTestSupport.h"
#include "platform/coding/CodingErrors.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using schedule_testing::at;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;

// Each call makes a separate window, so tests that compare two of them compare values and not
// pointers.
std::shared_ptr<Window> window(Date start, double hours) {
    return std::make_shared<Window>(start, WindowType::timed(hours));
}

// The hours are converted to seconds, the unit of duration(). A missing window ends this helper
// with a failure before it is dereferenced, though the calling test continues.
void expectWindow(const std::shared_ptr<Window>& actual, Date start, double hours) {
    ASSERT_TRUE(actual);
    EXPECT_EQ(actual->startDate().timeIntervalSinceReferenceDate(),
              start.timeIntervalSinceReferenceDate());
    EXPECT_EQ(actual->duration(), hours * 3600);
}

class RepeatingWindowScheduleTest : public ::testing::Test {
  protected:
    // Must stay above monday_: members are initialised in order of declaration, and at() reads its
    // fields in the time zone in force at that moment.
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
    // Monday 4 March 2024, 00:00.
    const Date monday_ = at(2024, 3, 4);
};

TEST_F(RepeatingWindowScheduleTest, DailyTemplateYieldsTheDaysWindow) {
    // The template is dated 1 February, but only its time of day and length matter for the windows
    // it yields.
    RepeatingWindowSchedule schedule(window(at(2024, 2, 1, 12), 8), monday_);
    EXPECT_EQ(schedule.type(), ScheduleType::daily());
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 4, 11)), at(2024, 3, 4, 12), 8);
    // One second after noon the day's window has begun and is no longer "next", although it runs
    // until 20:00, so the following day's is returned.
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 4, 12, 0, 1)), at(2024, 3, 5, 12), 8);
    expectWindow(schedule.nextEatingWindow(at(2024, 1, 1)), at(2024, 3, 4, 12),
                 8);  // before the start
    auto next = schedule.nextEatingWindow(at(2024, 3, 4, 11));
    EXPECT_FALSE(next->noteText());
    // The result is a new window, so changing it doesn't touch the template.
    EXPECT_NE(next, schedule.repeatStrategy().dailyTemplate());
}

TEST_F(RepeatingWindowScheduleTest, WeekdayTemplatesSkipDaysWithoutAWindow) {
    WeekdayTemplates templates{{DayOfWeek::monday, window(at(2024, 3, 4, 12), 8)},
                               {DayOfWeek::thursday, window(at(2024, 3, 7, 10), 6)},
                               {DayOfWeek::friday, nullptr}};
    RepeatingWindowSchedule schedule(templates, monday_);
    EXPECT_EQ(schedule.type(), ScheduleType::weekly());
    // From Tuesday the search passes Wednesday, which has no entry, and lands on Thursday. From
    // Friday the 8th it passes that day's null and the weekend and reaches Monday the 11th.
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 5, 9)), at(2024, 3, 7, 10), 6);
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 8, 9)), at(2024, 3, 11, 12), 8);
    // A null entry is kept as such; it isn't the same as a day that was never given.
    EXPECT_EQ(schedule.weekdayTemplates().count(DayOfWeek::friday), 1u);
    EXPECT_EQ(schedule.weekdayTemplates().count(DayOfWeek::saturday), 0u);
}

TEST_F(RepeatingWindowScheduleTest, WeekdayTemplatesAreMovedOntoTheirDay) {
    const Date wednesday = at(2024, 3, 6, 14, 15);
    // The window is given for Monday but dated Wednesday the 6th. The schedule moves it to Monday
    // the 4th with its 14:15 start and five hours intact, and does so on a copy, leaving the
    // caller's window where it was.
    auto given = window(wednesday, 5);
    RepeatingWindowSchedule schedule(WeekdayTemplates{{DayOfWeek::monday, given}}, monday_);
    const auto templates = schedule.weekdayTemplates();
    expectWindow(templates.at(DayOfWeek::monday), at(2024, 3, 4, 14, 15), 5);
    EXPECT_EQ(given->startDate(), wednesday);
}

// The template says noon for eight hours, the override 14:00 for four on Wednesday the 6th. On
// that day the override is the only window: once it has begun, at 15:00, the answer is Thursday's
// noon.
TEST_F(RepeatingWindowScheduleTest, OverrideReplacesItsDaysWindow) {
    RepeatingWindowSchedule schedule(window(at(2024, 3, 1, 12), 8), monday_);
    auto override = window(at(2024, 3, 6, 14), 4);
    schedule.updateUpcomingEatingWindow(override);
    EXPECT_EQ(schedule.explicitOverride(), override);
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 6, 9)), at(2024, 3, 6, 14), 4);
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 6, 15)), at(2024, 3, 7, 12), 8);
    // A later override wins over the template windows before it only on its own day.
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 5, 13)), at(2024, 3, 6, 14), 4);
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 5, 11)), at(2024, 3, 5, 12), 8);
}

// A null Monday is treated like no template at all. The override is then the sole candidate, and
// once it has passed there is nothing left to offer.
TEST_F(RepeatingWindowScheduleTest, WithoutAnyTemplateWindowOnlyTheOverrideCounts) {
    RepeatingWindowSchedule schedule(WeekdayTemplates{{DayOfWeek::monday, nullptr}}, monday_);
    EXPECT_FALSE(schedule.nextEatingWindow(at(2024, 3, 5)));
    schedule.setExplicitOverride(window(at(2024, 3, 8, 10), 2));
    expectWindow(schedule.nextEatingWindow(at(2024, 3, 5)), at(2024, 3, 8, 10), 2);
    EXPECT_FALSE(schedule.nextEatingWindow(at(2024, 3, 9)));
    EXPECT_FALSE(RepeatingWindowSchedule(WeekdayTemplates{}, monday_).nextEatingWindow(monday_));
}

TEST_F(RepeatingWindowScheduleTest, ActivationMovesTheStart) {
    RepeatingWindowSchedule schedule(window(at(2024, 3, 1, 12), 8), monday_);
    // Activation comes at 13:00 on the 10th, after that day's noon window. Even when asked from
    // the 4th, the schedule answers with the 11th, because nothing before its start is offered.
    schedule.didBecomeActive(at(2024, 3, 10, 13));
    expectWindow(schedule.nextEatingWindow(monday_), at(2024, 3, 11, 12), 8);
}

TEST_F(RepeatingWindowScheduleTest, DailyWindowsKeepTheirWallTimeAcrossTheSpringChange) {
    RepeatingWindowSchedule schedule(window(at(2024, 3, 1, 8), 8), monday_);
    // The clocks go forward early on 10 March, so two starts at 08:00 local time lie 23 hours
    // apart here. Adding 24 hours to the day before would give 09:00 instead.
    const auto sunday = schedule.nextEatingWindow(at(2024, 3, 9, 17));
    expectWindow(sunday, at(2024, 3, 10, 8), 8);
    EXPECT_EQ(sunday->startDate().timeIntervalSince1970(), 1710072000);  // 12:00Z, EDT

    // 02:30 does not exist on 10 March: the window moves past the gap to 03:30 EDT.
    RepeatingWindowSchedule night(window(at(2024, 3, 1, 2, 30), 1), monday_);
    EXPECT_EQ(night.nextEatingWindow(at(2024, 3, 9, 12))->startDate().timeIntervalSince1970(),
              1710055800);
}

TEST_F(RepeatingWindowScheduleTest, DailyWeekdayTemplatesFollowTheTemplateAcrossTheSpringChange) {
    const Date saturday = at(2024, 3, 9, 2, 30);
    RepeatingWindowSchedule schedule(window(saturday, 2), monday_);
    // A daily schedule still answers with a map of seven days, each holding the template's next
    // occurrence on that weekday after Saturday the 9th. Only Sunday is shifted by the missing
    // hour; Monday is back at 02:30. Saturday goes to the 16th, since the template's own date
    // doesn't count as after itself.
    const auto templates = schedule.weekdayTemplates();
    ASSERT_EQ(templates.size(), 7u);
    // Sunday's 02:30 falls into the gap and keeps its smaller fields an hour later.
    EXPECT_EQ(templates.at(DayOfWeek::sunday)->startDate().timeIntervalSince1970(), 1710055800);
    expectWindow(templates.at(DayOfWeek::monday), at(2024, 3, 11, 2, 30), 2);
    expectWindow(templates.at(DayOfWeek::saturday), at(2024, 3, 16, 2, 30), 2);  // strictly after
}

TEST(RepeatingWindowScheduleBerlinTest, RepeatedHourTakesItsFirstOccurrence) {
    // A plain test with its own zone, because the fixture would set New York. The zone has to be
    // in place before the first call to at().
    platform::testing::ScopedEnvironment env{"Europe/Berlin", "en_US"};
    RepeatingWindowSchedule schedule(window(at(2024, 10, 1, 2, 30), 1), at(2024, 10, 1));
    // In Berlin the clocks go back on 27 October, so 02:30 happens twice, at 00:30Z and at 01:30Z.
    // The window takes the earlier one and isn't offered again for the second: from 03:00 the next
    // is on the 28th.
    const auto sunday = schedule.nextEatingWindow(at(2024, 10, 26, 12));
    ASSERT_TRUE(sunday);
    EXPECT_EQ(sunday->startDate().timeIntervalSince1970(), 1729989000);  // 00:30Z, still CEST
    expectWindow(schedule.nextEatingWindow(at(2024, 10, 27, 3)), at(2024, 10, 28, 2, 30), 1);
}

TEST_F(RepeatingWindowScheduleTest, EqualityIgnoresClassAndSubSecondStarts) {
    auto makeTemplate = [&] { return window(at(2024, 3, 1, 12), 8); };
    RepeatingWindowSchedule repeating(makeTemplate(), monday_);
    // Half a second between the starts still counts as equal and a full second doesn't. The plan
    // is compared both ways round because equality must not depend on which class is asked.
    FastingPlanWindowSchedule plan(makeTemplate(), monday_.addingTimeInterval(0.5));
    EXPECT_EQ(plan.type(), ScheduleType::fastingPlan());
    EXPECT_TRUE(repeating.isEqual(plan));
    EXPECT_TRUE(plan.isEqual(repeating));
    EXPECT_FALSE(
        repeating.isEqual(RepeatingWindowSchedule(makeTemplate(), monday_.addingTimeInterval(1))));
    plan.setExplicitOverride(makeTemplate());
    EXPECT_FALSE(repeating.isEqual(plan));

    // A day with a null window and a day missing from the map are different, as are a null and a
    // real window.
    const WeekdayTemplates withEmptyMonday{{DayOfWeek::monday, nullptr}};
    EXPECT_TRUE(weekdayTemplatesEqual(withEmptyMonday, {{DayOfWeek::monday, nullptr}}));
    EXPECT_FALSE(weekdayTemplatesEqual(withEmptyMonday, {}));
    EXPECT_FALSE(weekdayTemplatesEqual(withEmptyMonday, {{DayOfWeek::monday, makeTemplate()}}));
    EXPECT_FALSE(repeating.isEqual(RepeatingWindowSchedule(withEmptyMonday, monday_)));
}

// The fasting plan prints its parent's name, and weekday templates are only hinted at. The date
// and time text depends on the locale and zone set by the fixture.
TEST_F(RepeatingWindowScheduleTest, Descriptions) {
    RepeatingWindowSchedule daily(window(at(2024, 3, 1, 12), 8), monday_);
    EXPECT_EQ(
        daily.description(),
        "RepeatingWindowSchedule { dailyTemplate: Window on Mar 1 2024 (12:00 PM - 08:00 PM) }");
    EXPECT_EQ(FastingPlanWindowSchedule(WeekdayTemplates{}, monday_).description(),
              "RepeatingWindowSchedule { weekdayTemplates: ... }");
}

TEST_F(RepeatingWindowScheduleTest, JSONForms) {
    // Dates are written as seconds by default and as ISO 8601 text when the second argument of
    // toJSON is true. An unset override or end date leaves its key out instead of writing null.
    const Date start(731000000);  // 2024-03-01T15:33:20Z
    auto templateWindow = std::make_shared<Window>(Date(731001000), Date(731004600));
    RepeatingWindowSchedule daily(templateWindow, start);
    EXPECT_EQ(
        toJSON(daily),
        R"({"startDate":731000000,"dailyTemplate":{"startDate":731001000,"endDate":731004600}})");
    daily.setExplicitOverride(std::make_shared<Window>(Date(731100000), std::nullopt));
    EXPECT_EQ(
        toJSON(daily, true),
        R"({"startDate":"2024-03-01T15:33:20Z","explicitOverride":{"startDate":"2024-03-02T19:20:00Z"},)"
        R"("dailyTemplate":{"startDate":"2024-03-01T15:50:00Z","endDate":"2024-03-01T16:50:00Z"}})");

    // The weekday map is a flat array in which names and windows alternate, with null for a day
    // without one. Comparing the re-encoded text with this string also fixes the order of days and
    // keys.
    const std::string weeklyJSON =
        R"({"startDate":731000000,"weekdayTemplates":["Sunday",null,"Friday",{"startDate":731001000}]})";
    auto weekly = fromJSON<std::shared_ptr<RepeatingWindowSchedule>>(weeklyJSON);
    EXPECT_EQ(weekly->type(), ScheduleType::weekly());
    EXPECT_EQ(weekly->weekdayTemplates().size(), 2u);
    EXPECT_FALSE(weekly->weekdayTemplates().at(DayOfWeek::sunday));
    // Stored windows stay where they were, even off their weekday.
    EXPECT_EQ(weekly->weekdayTemplates().at(DayOfWeek::friday)->startDate(), Date(731001000));
    EXPECT_EQ(toJSON(*weekly), weeklyJSON);

    // The JSON holds no type, so the class asked for decides it: the same text gives a weekly
    // schedule above and a fasting plan here, and the two are still equal.
    auto plan = fromJSON<std::shared_ptr<FastingPlanWindowSchedule>>(weeklyJSON);
    EXPECT_EQ(plan->type(), ScheduleType::fastingPlan());
    EXPECT_EQ(toJSON(*plan), weeklyJSON);
    EXPECT_TRUE(plan->isEqual(*weekly));
}

TEST_F(RepeatingWindowScheduleTest, DecodingRules) {
    // With both forms present the weekday templates win and the daily one is ignored.
    auto both = fromJSON<std::shared_ptr<RepeatingWindowSchedule>>(
        R"({"startDate":0,"explicitOverride":null,"weekdayTemplates":["Monday",null,"Monday",{"startDate":5}],)"
        R"("dailyTemplate":{"startDate":1}})");
    EXPECT_EQ(both->type(), ScheduleType::weekly());
    EXPECT_FALSE(both->explicitOverride());
    ASSERT_TRUE(
        both->weekdayTemplates().at(DayOfWeek::monday));  // the last value of a repeated day
    EXPECT_EQ(both->weekdayTemplates().at(DayOfWeek::monday)->startDate(), Date(5));

    // A null for the weekday templates counts as absent, so the daily template is used.
    auto daily = fromJSON<std::shared_ptr<RepeatingWindowSchedule>>(
        R"({"startDate":0,"weekdayTemplates":null,"dailyTemplate":{"startDate":1}})");
    EXPECT_EQ(daily->type(), ScheduleType::daily());

    using Kind = platform::DecodingError::Kind;
    struct Case {
        const char* json;
        Kind kind;
    };
    // The start date is required, and so is one of the two template forms. An array of odd length
    // has a day without a value, and "monday" fails because names are matched with their case. A
    // window without a start passes its own keyNotFound up. An override may be null, as shown
    // above, but not a number.
    const Case cases[] = {
        {R"({"dailyTemplate":{"startDate":1}})", Kind::keyNotFound},
        {R"({"startDate":0})", Kind::keyNotFound},
        {R"({"startDate":0,"weekdayTemplates":["Monday"]})", Kind::dataCorrupted},
        {R"({"startDate":0,"weekdayTemplates":["monday",null]})", Kind::dataCorrupted},
        {R"({"startDate":0,"weekdayTemplates":["Monday",{"endDate":1}]})", Kind::keyNotFound},
        {R"({"startDate":0,"explicitOverride":3,"dailyTemplate":{"startDate":1}})",
         Kind::typeMismatch},
    };
    // The trace prints the JSON, since all cases fail on the same lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            fromJSON<std::shared_ptr<RepeatingWindowSchedule>>(c.json);
            ADD_FAILURE() << "decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

}  // namespace
}  // namespace ostrel
