/*
 * Checks how a WindowManager is written as JSON and read back, and how it is built by the minified
 * copy and from a list of windows. Written bytes are compared as whole strings, which pins the key
 * order as well as the values. Reading is tolerant in one place: a bad schedule is dropped and
 * flagged, while bad data in the other tested keys throws. WindowManagerTestPeer puts history and
 * schedules in place directly, so a test can start from a chosen state.
 */
#include <gtest/gtest.h>

#include <string>

#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONEncoder.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;

// Copies the bytes into a string, so that a failed comparison prints readable JSON.
std::string text(const platform::Data& data) { return std::string(data.stringView()); }

std::shared_ptr<WindowManager> fromText(const std::string& json) {
    // Malformed text throws from here, so callers that expect a failure wrap the whole call.
    return WindowManager::from(platform::Data::fromString(json));
}

// A manager with one of everything, created at 2024-06-01 12:00 UTC.
std::shared_ptr<WindowManager> fullManager() {
    auto manager = std::make_shared<WindowManager>(utc(2024, 6, 1, 12));
    // This window has no end, so its JSON must lack the endDate key.
    manager->updateActiveWindow(window(utc(2024, 6, 2, 16), std::nullopt));
    WindowManagerTestPeer::setPreviousWindows(*manager,
                                              {window(utc(2024, 5, 30, 16), utc(2024, 5, 31))});
    WindowManagerTestPeer::setSchedule(*manager, std::make_shared<SingleWindowSchedule>(
                                                     window(utc(2024, 6, 2, 16), utc(2024, 6, 3))));
    return manager;
}

class WindowManagerCodingTest : public WindowManagerTest {};

TEST_F(WindowManagerCodingTest, BytesInBothDateFormsWithOptionalKeysLeftOut) {
    // With nothing else set, just the creation date is written: absent parts leave no key, not
    // even a null.
    EXPECT_EQ(text(WindowManager(utc(2024, 6, 1, 12)).data()),
              R"({"dateCreated":"2024-06-01T12:00:00Z"})");

    // scheduleClass sits beside the schedule and names its class, which is how a reader can tell
    // the kinds of schedule apart.
    const std::string iso =
        R"({"dateCreated":"2024-06-01T12:00:00Z",)"
        R"("currentWindow":{"startDate":"2024-06-02T16:00:00Z"},)"
        R"("schedule":{"scheduledWindow":{"startDate":"2024-06-02T16:00:00Z","endDate":"2024-06-03T00:00:00Z"}},)"
        R"("scheduleClass":"SingleWindowSchedule",)"
        R"("previousWindows":[{"startDate":"2024-05-30T16:00:00Z","endDate":"2024-05-31T00:00:00Z"}]})";
    // data() and the preferred encoder must give the same bytes, with dates as ISO text.
    EXPECT_EQ(text(fullManager()->data()), iso);
    EXPECT_EQ(text(WindowManager::preferredEncoder().encode(*fullManager())), iso);

    // Any other coder's date strategy: here seconds since 2001.
    const std::string seconds =
        R"({"dateCreated":738936000,"currentWindow":{"startDate":739036800},)"
        R"("schedule":{"scheduledWindow":{"startDate":739036800,"endDate":739065600}},)"
        R"("scheduleClass":"SingleWindowSchedule",)"
        R"("previousWindows":[{"startDate":738777600,"endDate":738806400}]})";
    EXPECT_EQ(text(platform::JSONEncoder().encode(*fullManager())), seconds);

    EXPECT_TRUE(fromText(iso)->isEqual(*fullManager()));
}

TEST_F(WindowManagerCodingTest, MissingKeysGiveTheDistantPastAndNothingElse) {
    // A null counts the same as a missing key, for the schedule too, so it does not raise the
    // unreadable flag.
    for (const char* json : {"{}", R"({"dateCreated":null,"currentWindow":null,
                                       "previousWindows":null,"schedule":null})"}) {
        SCOPED_TRACE(json);
        const auto manager = fromText(json);
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->dateCreated(), Date::distantPast());
        EXPECT_TRUE(manager->isEmpty());
        EXPECT_FALSE(manager->scheduleWasUnreadable());
    }
    // The distant past is written like any date and reads back exactly.
    EXPECT_EQ(WindowManager::from(fromText("{}")->data())->dateCreated(), Date::distantPast());
    // No data at all gives a null pointer, unlike "{}", which gives an empty manager, and unlike
    // empty text, which throws.
    EXPECT_EQ(WindowManager::from(std::nullopt), nullptr);
}

TEST_F(WindowManagerCodingTest, HistoryKeepsItsStoredOrder) {
    // The starts are stored as June 3, 1, 2 and must stay that way: decoding does not sort,
    // whereas the constructor taking a list of windows does.
    const auto manager =
        fromText(R"({"previousWindows":[{"startDate":"2024-06-03T00:00:00Z"},)"
                 R"({"startDate":"2024-06-01T00:00:00Z"},{"startDate":"2024-06-02T00:00:00Z"}]})");
    EXPECT_THAT(
        starts(manager->previousWindows()),
        ElementsAre("2024-06-03T00:00:00Z", "2024-06-01T00:00:00Z", "2024-06-02T00:00:00Z"));
}

TEST_F(WindowManagerCodingTest, EveryScheduleKindComesBackAndARepeatingOneAsAFastingPlan) {
    auto repeating = daily(12, 0, 8);
    // One schedule of each kind. In the fasting goal, 57600 seconds are 16 hours, which with the
    // 8-hour window fill a day.
    const std::shared_ptr<WindowSchedule> schedules[] = {
        std::make_shared<SingleWindowSchedule>(timed(utc(2024, 6, 2, 16), 8)),
        repeating,
        std::make_shared<FastingGoalSchedule>(FastingGoalSchedule::Mode::repeating(), 57600,
                                              WindowType::timed(8), utc(2024, 6, 1)),
    };
    for (const auto& schedule : schedules) {
        SCOPED_TRACE(schedule->description());
        auto manager = std::make_shared<WindowManager>(utc(2024, 6, 1, 12));
        WindowManagerTestPeer::setSchedule(*manager, schedule);
        const auto back = WindowManager::from(manager->data());
        // Checked first, because a schedule that could not be read would leave a null pointer
        // here.
        ASSERT_TRUE(back->schedule());
        EXPECT_TRUE(schedulesEqual(back->schedule(), schedule));
        EXPECT_TRUE(back->isEqual(*manager));
    }
    // The oldest records carry no class beside the schedule.
    const auto unnamed =
        fromText(R"({"schedule":{"startDate":"2020-01-01T05:00:00Z","dailyTemplate":)"
                 R"({"startDate":"2020-01-01T17:00:00Z","endDate":"2020-01-02T01:00:00Z"}}})");
    // Without a class name the shape of the object decides. The template runs from 17:00Z to
    // 01:00Z, which is noon to 8 pm in New York, and so equals the repeating schedule above.
    ASSERT_TRUE(unnamed->schedule());
    EXPECT_EQ(unnamed->schedule()->type(), ScheduleType::fastingPlan());
    EXPECT_TRUE(schedulesEqual(unnamed->schedule(), repeating));
}

TEST_F(WindowManagerCodingTest, AnUnreadableScheduleIsLeftOutAndFlagged) {
    // Three ways to fail: a number instead of an object, an object with unknown keys, and an array
    // under a known class name.
    for (const char* json : {R"({"schedule":3})", R"({"schedule":{"nothing":"known"}})",
                             R"({"schedule":[1],"scheduleClass":"SingleWindowSchedule"})"}) {
        SCOPED_TRACE(json);
        const auto manager = fromText(json);
        EXPECT_EQ(manager->schedule(), nullptr);
        // The flag tells a schedule that was lost in reading from one that was never there; both
        // leave a null pointer.
        EXPECT_TRUE(manager->scheduleWasUnreadable());
    }
}

TEST_F(WindowManagerCodingTest, AWrongKindOutsideTheScheduleFailsTheWhole) {
    // Covers wrong types, an object where the history needs an array, a date with fractional
    // seconds, a top-level array, and cut-off or empty text. One bad history entry is enough to
    // fail the whole manager.
    for (const char* json :
         {R"({"currentWindow":3})", R"({"dateCreated":"yesterday"})",
          R"({"previousWindows":{"startDate":"2024-06-01T00:00:00Z"}})",
          R"({"previousWindows":[{"startDate":"2024-06-01T00:00:00.5Z"}]})", "[]", "{", ""}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(fromText(json), platform::DecodingError);
    }
}

TEST_F(WindowManagerCodingTest, MinifiedCopyKeepsTheLastWindowAndSharesObjects) {
    auto manager = std::make_shared<WindowManager>(utc(2024, 6, 1, 12));
    std::vector<std::shared_ptr<Window>> history;
    for (int day = 1; day <= 10; ++day) history.push_back(timed(utc(2024, 5, day, 16), 8));
    WindowManagerTestPeer::setPreviousWindows(*manager, history);
    auto schedule = std::make_shared<StuckSchedule>(timed(utc(2024, 6, 2, 16), 8));
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    // On the last history window's day: the copy's observer must not drop it.
    const auto current = timed(utc(2024, 5, 10, 20), 1);
    WindowManagerTestPeer::storeCurrentWindow(*manager, current);
    // Forgets what the schedule was told during set-up, so the check below sees just what the copy
    // causes.
    schedule->previousWindowsTold.clear();

    // With the clock a month ahead, a creation date of June 1 proves that it was copied and not
    // taken anew.
    clock_.set(utc(2024, 7, 1));
    const auto copy = manager->minifiedCopy();
    // Pointers are compared: the copy refers to the same window and schedule objects, so a change
    // made through one manager is seen by the other.
    EXPECT_EQ(copy->currentWindow(), current);
    EXPECT_EQ(copy->schedule(), schedule);
    EXPECT_THAT(copy->previousWindows(), ElementsAre(history.back()));
    EXPECT_EQ(copy->dateCreated(), utc(2024, 6, 1, 12));
    // Making the copy must not report the shortened history to the schedule, which the original
    // manager still uses.
    EXPECT_TRUE(schedule->previousWindowsTold.empty());
    EXPECT_FALSE(copy->updateHandler);
}

TEST_F(WindowManagerCodingTest, SortedWindowsInitialiser) {
    const auto third = timed(utc(2024, 6, 3, 16), 8);
    const auto first = timed(utc(2024, 6, 1, 16), 8);
    const auto second = timed(utc(2024, 6, 2, 16), 8);
    const auto alsoSecond = timed(utc(2024, 6, 2, 16), 4);
    // Passed out of order on purpose. second and alsoSecond start at the same time and keep the
    // order in which they were given.
    const WindowManager manager({third, second, first, alsoSecond});
    EXPECT_THAT(manager.previousWindows(), ElementsAre(first, second, alsoSecond, third));
    EXPECT_EQ(manager.dateCreated(), third->startDate());
    EXPECT_EQ(manager.currentWindow(), nullptr);
    // Without windows there is no start to take, so the creation date falls back to the clock. The
    // spelled-out vector type makes clear which constructor is meant.
    EXPECT_EQ(WindowManager(std::vector<std::shared_ptr<Window>>{}).dateCreated(), clock_.now());
}

}  // namespace
}  // namespace ostrel
