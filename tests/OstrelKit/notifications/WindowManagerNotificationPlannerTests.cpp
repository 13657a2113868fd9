/*
 * Checks that changes made to a WindowManager reach the notification plan through the installed
 * planner: starting a window cancels the pending requests and plans again, while editing one only
 * plans again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/notifications/RecordingNotificationManager.h"
#include "OstrelKit/notifications/WindowManagerNotificationPlanner.h"

namespace ostrel::testing {
namespace {

using test::local;
using ::testing::Contains;

class ManagerPlanningTest : public PlanningTest {
  protected:
    // The planner is static in WindowManager, so the destructor has to take it out or it would
    // stay for later tests.
    ManagerPlanningTest() { installWindowManagerNotificationPlanner(); }
    ~ManagerPlanningTest() override { WindowManager::setNotificationPlanner(nullptr); }
};

// The manager reaches the notification plan only through the installed planner.
TEST_F(ManagerPlanningTest, AWindowStartedWithoutScheduleIsPlannedAfresh) {
    windowRowsOnly();
    auto manager = std::make_shared<WindowManager>(clock_.now());
    // Four hours from 05:00 end at 09:00, and the last-meal reminder comes an hour before, at
    // 08:00.
    manager->updateCurrentEatingWindow(
        std::make_shared<Window>(local(2024, 5, 6, 5), WindowType::timed(4)), clock_.now(), true);
    EXPECT_EQ(manager_->cancels, 1);
    EXPECT_THAT(manager_->planned(), Contains("eating-window-closed 2024-05-06 09:00"));
    EXPECT_THAT(manager_->planned(), Contains("hour-before-fasting 2024-05-06 08:00"));

    // An edited window is planned without the pending ones being removed.
    manager_->clear();
    // clear() keeps the count of cancels, so a count still at 1 means no second cancellation.
    manager->eatingWindowUpdated(manager->currentWindow(), clock_.now());
    EXPECT_EQ(manager_->cancels, 1);
    EXPECT_THAT(manager_->planned(), Contains("eating-window-closed 2024-05-06 09:00"));
}

}  // namespace
}  // namespace ostrel::testing
