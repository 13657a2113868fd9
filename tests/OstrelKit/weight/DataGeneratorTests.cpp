/*
 * Checks the made-up weights, windows and window manager that DataGenerator supplies for demo
 * screens. The data is laid out relative to the test clock, so most expectations are offsets from
 * midnight, from now or from 16:00 today. The rest of the file guards isolation: a demo manager
 * must not reach the notification planner, the plan setting or the shared manager. The fixture
 * installs a counting planner for that purpose and clears the process-wide state afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/settings/ScheduleType.h"
#include "OstrelKit/weight/DataGenerator.h"
#include "platform/uikit/UIImage.h"

namespace ostrel {
namespace {

using namespace manager_testing;

constexpr double kHour = 3600;

// Every call a manager makes to reach the notifications.
class RecordingPlanner : public WindowManager::NotificationPlanner {
  public:
    // Both calls feed one counter, because the tests only need to know that neither happened.
    void cancelAllNotifications() override { ++calls; }
    void scheduleNotifications(const Window&) override { ++calls; }
    int calls = 0;
};

// The planner and the shared manager are static state of WindowManager, so the destructor resets
// both and the next test starts without them. planner_ is initialised before the constructor body
// runs, so it already exists when it is installed.
class DataGeneratorTest : public WindowManagerTest {
  protected:
    DataGeneratorTest() { WindowManager::setNotificationPlanner(planner_); }
    ~DataGeneratorTest() override {
        WindowManager::setNotificationPlanner(nullptr);
        WindowManager::setShared(nullptr);
    }

    std::shared_ptr<RecordingPlanner> planner_ = std::make_shared<RecordingPlanner>();
};

// Weights run from newest to oldest: the first is from today's midnight and the last from 30 days
// earlier. With 25 records over that span, some days have none.
TEST_F(DataGeneratorTest, LoggedWeightsInEachUnit) {
    const Date midnight = todayAtMidnight();
    const auto pounds = DataGenerator::generateLoggedWeights(WeightUnit::pounds);
    ASSERT_EQ(pounds.size(), 25u);
    EXPECT_EQ(pounds.front()->weight(), 177.2);
    EXPECT_EQ(pounds.front()->date(), midnight);
    EXPECT_EQ(pounds.back()->weight(), 180.5);
    EXPECT_EQ(pounds.back()->date(), midnight.addingTimeInterval(-30 * 86400.0));
    EXPECT_EQ(pounds.front()->source(), DataSource::currentApp());

    const auto kilograms = DataGenerator::generateLoggedWeights(WeightUnit::kilograms);
    // The kilogram list is not a plain conversion of the pound list. The distance from the newest
    // weight is stretched first: the last one is 3.3 × 1.5 + 180.5 = 185.45 lb before the factor,
    // about 84.12 kg. The newest weight has no distance to stretch and is only converted.
    EXPECT_DOUBLE_EQ(kilograms.front()->weight(), 177.2 * 0.453592);
    EXPECT_DOUBLE_EQ(kilograms.back()->weight(), ((180.5 - 177.2) * 1.5 + 180.5) * 0.453592);

    // Stone weights are the pounds converted, not the pounds as stone.
    const auto stone = DataGenerator::generateLoggedWeights(WeightUnit::stone);
    ASSERT_EQ(stone.size(), 25u);
    for (std::size_t i = 0; i < stone.size(); ++i) {
        // 177.2 lb must come out as about 12.657 st. The tolerance covers the rounding of going
        // through another factor.
        EXPECT_NEAR(stone[i]->weight(), pounds[i]->weight() / 14, 1e-9);
        EXPECT_EQ(stone[i]->date(), pounds[i]->date());
    }
}

TEST_F(DataGeneratorTest, WindowHistory) {
    const Date now = clock_.now();
    // The checks are limits and not fixed values, so the history may differ from call to call.
    // Repeating them makes a rare result that breaks a rule more likely to show.
    for (int run = 0; run < 20; ++run) {
        const auto windows =
            DataGenerator::generateWindowData(DataGenerator::WindowDataKind::windowHistoryScreen);
        ASSERT_LE(windows.size(), 401u);
        ASSERT_GE(windows.size(), 1u);
        bool dayOne = false;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto& window = *windows[i];
            const double length = window.endDate()->timeIntervalSince(window.startDate());
            EXPECT_TRUE(length == 3 * kHour || length == 4 * kHour || length == 5 * kHour ||
                        length == 6 * kHour)
                << length;
            if (i > 0) {
                // This history runs from oldest to newest with no two equal starts, the reverse of
                // the logged weights.
                EXPECT_LT(windows[i - 1]->startDate(), window.startDate());
            }
            // One window must start exactly 58 hours back in each run.
            dayOne |= window.startDate() == now.addingTimeInterval(-58 * kHour);
            // The window 34 hours back is not required to exist. When it does, it carries the
            // second stock image and the cafe note.
            if (window.startDate() == now.addingTimeInterval(-34 * kHour)) {
                EXPECT_EQ(window.noteImageName(), DataGenerator::secondaryStubbedNoteImageName);
                EXPECT_TRUE(window.noteText()->starts_with("I went to a cafe"));
            }
        }
        EXPECT_TRUE(dayOne);
    }
}

TEST_F(DataGeneratorTest, WeightScreenHistoryAndCurrentWindow) {
    // At 10:00 the window of the day is still ahead, yet the history already begins with today's
    // 16:00 window.
    clock_.set(local(2024, 6, 1, 10));
    const auto windows =
        DataGenerator::generateWindowData(DataGenerator::WindowDataKind::weightHistoryScreen);
    ASSERT_EQ(windows.size(), 36u);
    const Date today = local(2024, 6, 1, 16);
    EXPECT_EQ(windows.front()->startDate(), today);
    EXPECT_EQ(windows.front()->endDate(), today.addingTimeInterval(4 * kHour));
    // 36 windows at one start a day reach back 35 days, because today counts as the first. They
    // run newest first.
    EXPECT_EQ(windows.back()->startDate(), today.addingTimeInterval(-35 * 86400.0));
    EXPECT_EQ(windows.back()->endDate(), windows.back()->startDate().addingTimeInterval(5 * kHour));
    // The length changes between these two neighbours: four hours up to index 12, five from index
    // 13.
    EXPECT_EQ(windows[12]->endDate(), windows[12]->startDate().addingTimeInterval(4 * kHour));
    EXPECT_EQ(windows[13]->endDate(), windows[13]->startDate().addingTimeInterval(5 * kHour));
    for (const auto& window : windows)
        EXPECT_EQ(window->noteImageName(), DataGenerator::primaryStubbedNoteImageName);

    // The current window shares its start with the newest one in the history but lasts five hours,
    // not four, and has no note text.
    const auto current = DataGenerator::generateCurrentWindow();
    EXPECT_EQ(current->startDate(), today);
    EXPECT_EQ(current->endDate(), local(2024, 6, 1, 21));
    EXPECT_FALSE(current->noteText());
}

// Only shown, the demo manager plans, cancels and writes nothing, before 16:00 and after.
TEST_F(DataGeneratorTest, DemoManagerTouchesNothing) {
    // A plan is set beforehand so that a manager clearing or replacing it would be noticed.
    Setting::activeFastingPlan().update(FastingPlan::leangainsDiet);
    const auto shared = WindowManager::shared();
    // The three times fall before the 16:00 start, inside the window, and after its 21:00 end.
    // Even at 23:00 the window of the day must still be the current one.
    for (const Date at : {local(2024, 6, 1, 10), local(2024, 6, 1, 17), local(2024, 6, 1, 23)}) {
        SCOPED_TRACE(iso(at));
        clock_.set(at);
        const auto manager = DataGenerator::generatedWindowManager();
        EXPECT_NE(manager, WindowManager::shared());
        EXPECT_GE(manager->previousWindows().size(), 1u);
        ASSERT_TRUE(manager->currentWindow());
        EXPECT_EQ(manager->currentWindow()->startDate(), local(2024, 6, 1, 16));
        EXPECT_EQ(manager->currentWindow()->noteImageName(),
                  DataGenerator::primaryStubbedNoteImageName);
        // Only before the window starts is there a schedule, so the manager made at 10:00 has one
        // and the other two have none.
        EXPECT_EQ(static_cast<bool>(manager->schedule()), at < local(2024, 6, 1, 16));
        // The counter is not reset between rounds, so this also catches a late call from an
        // earlier manager.
        EXPECT_EQ(planner_->calls, 0);
        EXPECT_EQ(Setting::activeFastingPlan().value(), FastingPlan::leangainsDiet);
    }
    EXPECT_EQ(WindowManager::shared(), shared);
}

// With its setting writes off, a manager that loses its schedule leaves the plan settings.
TEST_F(DataGeneratorTest, SettingWritesOff) {
    // The round with writes on is the control: it shows that losing the schedule really clears the
    // plan, so the plan surviving in the other round means something.
    for (const bool writes : {true, false}) {
        // Set again in each round, because the first round leaves it empty.
        Setting::activeFastingPlan().update(FastingPlan::leangainsDiet);
        auto manager = makeManager();
        manager->setWritesSettings(writes);
        // The schedule is put in place through the test peer, so that passing null afterwards
        // really removes one.
        WindowManagerTestPeer::setSchedule(*manager, daily(12, 0, 6));
        manager->setWindowSchedule(nullptr, clock_.now(), true);
        EXPECT_FALSE(manager->schedule());
        EXPECT_EQ(Setting::activeFastingPlan().value().has_value(), !writes);
    }
}

// Reads each stock file as a whole and expects the image decoder to accept it, so a damaged file
// is noticed here and not on a demo screen.
TEST_F(DataGeneratorTest, StockNoteImagesAreJPEGs) {
    for (const auto& url : {DataGenerator::primaryStubbedNoteImageUrl(),
                            DataGenerator::secondaryStubbedNoteImageUrl()}) {
        SCOPED_TRACE(url.string());
        std::ifstream file(url, std::ios::binary);
        // The empty braces are the end-of-stream iterator, so the vector takes each byte up to the
        // end of the file.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        EXPECT_TRUE(platform::UIImage::fromData(platform::Data(bytes)));
    }
}

}  // namespace
}  // namespace ostrel
