/*
 * Exercises a window, which is a start date with an optional end and optional notes: its length
 * and activity, the cap on open windows, copying, ordering and JSON form. An end date makes the
 * window timed and its absence makes it flexible, so setting the type and setting the end act on
 * the same state. realDuration reads the clock instead of taking a date, which is why its test
 * installs a fake one. The fixture's New York zone and en_US locale matter to the weekday,
 * daylight saving and description tests.
 */
#include <gtest/gtest.h>

#include "OstrelKit/schedules/Window.h"
#include "ScheduleTestSupport.h"
#include "platform/coding/CodingErrors.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using schedule_testing::at;
using schedule_testing::fromJSON;
using schedule_testing::toJSON;

class WindowTest : public ::testing::Test {
  protected:
    platform::testing::ScopedEnvironment env_{"America/New_York", "en_US"};
};

TEST_F(WindowTest, TypeDurationAndActivity) {
    const Date start = at(2024, 3, 6, 8);
    Window window(start, start.addingTimeInterval(8 * 3600));
    EXPECT_EQ(window.type(), WindowType::timed(8.0));
    EXPECT_EQ(window.duration(), 8 * 3600.0);
    // The end belongs to the active span and the start does not: the window is active at exactly 8
    // h, but neither at 0 s nor at 8 h + 1 s.
    EXPECT_TRUE(window.isActive(start.addingTimeInterval(8 * 3600)));
    EXPECT_FALSE(window.isActive(start));
    EXPECT_FALSE(window.isActive(start.addingTimeInterval(8 * 3600 + 1)));

    Window open(start, WindowType::flexible());
    EXPECT_FALSE(open.endDate());
    // isActive applies no cap to an open window; it still says yes after 100 hours.
    EXPECT_TRUE(open.isActive(start.addingTimeInterval(100 * 3600)));
    open.setType(WindowType::timed(2));
    // The end is derived from the start: timed(2) puts it 2 × 3600 = 7200 s later, and flexible
    // clears it again.
    EXPECT_EQ(open.endDate(), start.addingTimeInterval(7200));
    open.setType(WindowType::flexible());
    EXPECT_FALSE(open.endDate());
}

TEST_F(WindowTest, RealDurationFollowsTheClock) {
    const Date start = at(2024, 3, 6, 8);
    platform::testing::FakeClock clock(start.addingTimeInterval(3600));
    // The time counted runs from the start to now or to the end, whichever comes first. One hour
    // in, a two-hour window gives 3600 s; at 10000 s it stays at 7200 s. Before the start there is
    // no value at all, rather than a negative one.
    EXPECT_EQ(Window(start, std::nullopt).realDuration(), 3600.0);
    EXPECT_EQ(Window(start, start.addingTimeInterval(7200)).realDuration(), 3600.0);
    clock.set(start.addingTimeInterval(10000));
    EXPECT_EQ(Window(start, start.addingTimeInterval(7200)).realDuration(), 7200.0);
    clock.set(start.addingTimeInterval(-10));
    EXPECT_FALSE(Window(start, std::nullopt).realDuration());
}

TEST_F(WindowTest, CapsAnOpenWindowAtTwentyHoursOnly) {
    const Date start = at(2024, 3, 6, 1);
    Window open(start, std::nullopt);
    EXPECT_EQ(open.latestPossibleEndDate(), start.addingTimeInterval(72000));
    // At 19 hours the cap is not reached, so the call returns nothing and leaves the window open.
    // At exactly 20 hours, or 72000 s, it returns the capped end and also stores it in the window.
    EXPECT_FALSE(open.endDateCappedAtMaxDuration_Mutating(start.addingTimeInterval(19 * 3600)));
    EXPECT_FALSE(open.endDate());
    EXPECT_EQ(open.endDateCappedAtMaxDuration_Mutating(start.addingTimeInterval(72000)),
              start.addingTimeInterval(72000));
    EXPECT_EQ(open.endDate(), start.addingTimeInterval(72000));

    // An end that is already set wins over the cap: 30 hours is returned as it is, though it lies
    // beyond 20.
    Window longWindow(start, start.addingTimeInterval(30 * 3600));
    EXPECT_EQ(longWindow.endDateCappedAtMaxDuration_Mutating(start.addingTimeInterval(40 * 3600)),
              start.addingTimeInterval(30 * 3600));
}

TEST_F(WindowTest, FastValidityAndReopening) {
    const Date start = at(2024, 3, 6, 8);
    const Window window(start, start.addingTimeInterval(3600));
    const Date end = start.addingTimeInterval(3600);
    EXPECT_FALSE(window.formsValidFast(nullptr));
    // The fast runs from this window's end to the next window's start and must be shorter than
    // seven days: 604799 s passes and 604800 s does not. Without a next window there is no fast to
    // judge.
    EXPECT_TRUE(window.formsValidFast(
        std::make_shared<Window>(end.addingTimeInterval(604799), std::nullopt)));
    EXPECT_FALSE(window.formsValidFast(
        std::make_shared<Window>(end.addingTimeInterval(604800), std::nullopt)));
    EXPECT_TRUE(window.formsValidFast(std::make_shared<Window>(start, std::nullopt)));  // overlap
    // Neither flag value allows reopening, whether asked at the start or a minute after the end.
    for (bool flag : {false, true}) {
        EXPECT_FALSE(window.canBeReopened(flag, start));
        EXPECT_FALSE(window.canBeReopened(flag, end.addingTimeInterval(60)));
    }
}

TEST_F(WindowTest, EqualityIgnoresTheNoteIdOnly) {
    const Date start = at(2024, 3, 6, 8);
    Window a(start, start.addingTimeInterval(3600));
    Window b(start, start.addingTimeInterval(3600));
    a.setNoteId("one");
    b.setNoteId("two");
    EXPECT_TRUE(a.isEqual(b));
    // The image name counts in equality even though the note id does not.
    b.setNoteImageName("photo.jpg");
    EXPECT_FALSE(a.isEqual(b));
    EXPECT_FALSE(Window(start, std::nullopt).isEqual(a));
    EXPECT_TRUE(Window(start, std::nullopt) < Window(start.addingTimeInterval(1), std::nullopt));
    // By now a and b differ in image name, yet neither sorts before the other. Passing both <= and
    // >= therefore does not mean that two windows are equal.
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a <= b && a >= b);
}

TEST_F(WindowTest, CopiesAreIndependentAndKeepTheirShape) {
    const Date wednesday = at(2024, 3, 6, 13, 30);  // a Wednesday
    Window window(wednesday, wednesday.addingTimeInterval(5.5 * 3600));
    window.setNoteText("lunch");
    window.setNoteId("n1");
    window.setNoteImageName("a.jpg");

    auto copy = window.copy();
    EXPECT_TRUE(copy->isEqual(window));
    // isEqual ignores the note id, so the copy's id needs a check of its own.
    EXPECT_EQ(copy->noteId(), "n1");
    copy->setEndDate(std::nullopt);
    EXPECT_TRUE(window.endDate());

    auto sunday = window.copy(DayOfWeek::sunday);
    // The week runs from Sunday here, so Wednesday 6 March moves back three days to 3 March and
    // not forward to the 10th.
    EXPECT_EQ(sunday->startDate(), at(2024, 3, 3, 13, 30));
    EXPECT_EQ(sunday->duration(), 5.5 * 3600);
    EXPECT_EQ(sunday->noteText(), "lunch");

    Window open(wednesday, std::nullopt);
    // A number shifts the whole window by that many seconds, while a date moves the start there
    // and keeps the length. An open window stays open either way.
    EXPECT_FALSE(open.copy(3600.0)->endDate());
    EXPECT_EQ(open.copy(3600.0)->startDate(), wednesday.addingTimeInterval(3600));
    EXPECT_EQ(window.copy(-60.0)->endDate(), wednesday.addingTimeInterval(5.5 * 3600 - 60));
    const Date later = at(2024, 3, 9, 7);
    EXPECT_EQ(window.copy(later)->endDate(), later.addingTimeInterval(5.5 * 3600));
    EXPECT_FALSE(open.copy(later)->endDate());

    // A template gives only its time of day and its length. The date passed in supplies the day,
    // so its own 2:00 is ignored and the result starts at 13:30 on 20 March, without the notes.
    auto fromTemplate = Window::fromTemplate(window, at(2024, 3, 20, 2));
    EXPECT_EQ(fromTemplate->startDate(), at(2024, 3, 20, 13, 30));
    EXPECT_EQ(fromTemplate->type(), WindowType::timed(5.5));
    EXPECT_FALSE(fromTemplate->noteText());
}

TEST_F(WindowTest, MovingToAWeekdayAcrossTheSpringChangeKeepsTheWallTime) {
    const Date wednesday = at(2024, 3, 13, 9);  // the week after 10 March
    auto sunday = Window(wednesday, wednesday.addingTimeInterval(3600)).copy(DayOfWeek::sunday);
    // Clocks go forward at 2:00 on this Sunday, so 9:00 is only eight hours after midnight. Adding
    // nine hours to midnight would land on 10:00.
    EXPECT_EQ(sunday->startDate(), at(2024, 3, 10, 9));
    EXPECT_EQ(sunday->duration(), 3600.0);
}

TEST_F(WindowTest, DescriptionNamesDayAndTimes) {
    const Date start = at(2024, 3, 6, 8);
    EXPECT_EQ(Window(start, at(2024, 3, 6, 16)).description(),
              "Window on Mar 6 2024 (08:00 AM - 04:00 PM)");
    EXPECT_EQ(Window(start, std::nullopt).description(),
              "Flexible window on Mar 6 2024 (08:00 AM - ...)");
}

TEST_F(WindowTest, JSONFormsInBothDateStrategies) {
    const Date start(731000000);  // 2024-03-01T15:33:20Z
    Window open(start, std::nullopt);
    // Fields without a value are left out of the output instead of being written as null.
    EXPECT_EQ(toJSON(open), R"({"startDate":731000000})");
    EXPECT_EQ(toJSON(open, true), R"({"startDate":"2024-03-01T15:33:20Z"})");

    Window full(start, start.addingTimeInterval(3600));
    full.setNoteText("Soup");
    full.setNoteId("id-1");
    full.setNoteImageName("img.jpg");
    // The image name is stored under the key noteImageId, which differs from the accessor's name;
    // renaming the key would lose the image of stored windows.
    const std::string iso =
        R"({"startDate":"2024-03-01T15:33:20Z","endDate":"2024-03-01T16:33:20Z","noteText":"Soup","noteId":"id-1","noteImageId":"img.jpg"})";
    EXPECT_EQ(toJSON(full, true), iso);
    EXPECT_EQ(
        toJSON(full),
        R"({"startDate":731000000,"endDate":731003600,"noteText":"Soup","noteId":"id-1","noteImageId":"img.jpg"})");

    auto back = fromJSON<std::shared_ptr<Window>>(iso, true);
    EXPECT_TRUE(back->isEqual(full));
    EXPECT_EQ(back->noteId(), "id-1");
    EXPECT_EQ(back->noteImageName(), "img.jpg");
}

TEST_F(WindowTest, DecodingNeedsAStartAndAcceptsNulls) {
    // For the optional fields null means the same as absent, and the fastingPlan entry does not
    // disturb decoding.
    auto window = fromJSON<std::shared_ptr<Window>>(
        R"({"startDate":10,"endDate":null,"noteText":null,"fastingPlan":3})");
    EXPECT_EQ(window->startDate(), Date(10));
    EXPECT_FALSE(window->endDate());
    EXPECT_FALSE(window->noteText());
    struct Case {
        const char* json;
        platform::DecodingError::Kind kind;
    };
    // The last case shows that an optional field of the wrong type is an error and is not passed
    // over as if it were absent.
    for (const auto& c :
         {Case{R"({"endDate":10})", platform::DecodingError::Kind::keyNotFound},
          Case{R"({"startDate":"x"})", platform::DecodingError::Kind::typeMismatch},
          Case{R"({"startDate":1,"noteId":5})", platform::DecodingError::Kind::typeMismatch}}) {
        SCOPED_TRACE(c.json);
        try {
            fromJSON<std::shared_ptr<Window>>(c.json);
            // Without this line a text that decodes without throwing would let the test pass
            // unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

TEST(WindowDeathTest, KeyedArchivingEndsTheProcess) {
    Window window(Date(0), std::nullopt);
    alignas(std::max_align_t) char coder[16];  // never read: the call stops first
    EXPECT_DEATH(window.encodeWithCoder(*reinterpret_cast<platform::NSCoder*>(coder)),
                 "Encoding using NSCoding is no longer supported. Use Codable instead.");
}

}  // namespace
}  // namespace ostrel
