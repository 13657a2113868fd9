// Work on queues may still be running when the process exits: what it reads of the
// framework's shared objects (settings, the log, the shared managers, the tables of cases)
// outlives the static destructors. The sanitizer builds report any read of a destroyed
// object, and the process then exits with another code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/foundation/LocalizedPlural.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/manager/StubbedNoteImages.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowManagerAction.h"
#include "OstrelKit/notifications/NotificationCategory.h"
#include "OstrelKit/notifications/NotificationManager.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "OstrelKit/schedules/FastingTimeline.h"
#include "OstrelKit/settings/FeatureFlag.h"
#include "OstrelKit/settings/Plan.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/weight/WeightManager.h"
#include "platform/core/SystemLog.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testing/QueuesAtExit.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using Reader = platform::testing::QueueReader;

// The table is allocated and deliberately not freed: queues still walk through it while static
// destructors run, and a plain static vector could be destroyed under them. The readers capture
// nothing, so what they touch is shared state alone.
const std::vector<Reader>& readers() {
    static const auto& all = *new std::vector<Reader>{
        {"setting",
         [] {
             (void)Setting::planControlMode().value();
             // The value itself does not matter here; the point is that the setting can still be
             // read.
             return true;
         }},
        {"log",
         [] {
             LoggingManager::shared()->log("still working");
             return true;
         }},
        {"plans", [] { return !Plan::allCases().empty() && !PlanControlMode::allCases().empty(); }},
        {"fasting stages", [] { return FastingTimeline::allCases().size() == 12; }},
        {"categories",
         [] {
             return NotificationCategory::windowOpened()->identifier() == "eating-window-opened";
         }},
        {"feature flag", [] { return !FeatureFlag::socialService().isEnabled(); }},
        {"plural", [] { return LocalizedPlural("count.pluralized", 3, "") == "3 eating windows"; }},
        {"text", [] { return !LocalizedString("Close Now", "").empty(); }},
        {"action", [] { return WindowManagerAction::fromRawValue("closeWindow").has_value(); }},
        {"stock image",
         [] { return !StubbedNoteImages::primaryStubbedNoteImageUrl().path().empty(); }},
        {"window manager", [] { return WindowManager::shared() != nullptr; }},
        {"window source", [] { return NotificationWindowSource::shared() != nullptr; }},
        {"notification manager", [] { return NotificationManager::shared() != nullptr; }},
        {"weight manager", [] { return WeightManager::shared() != nullptr; }},
    };
    return all;
}

// Runs the readers in a child process, since the process has to exit for real while its queues are
// busy.
TEST(ProcessExitTest, QueuesStillReadingWhileTheProcessExitsReadLiveObjects) {
    // In this style the child starts the test program afresh and runs this test up to the exit
    // statement, instead of forking a process that may already have threads. The environment and
    // data home below are therefore set up in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::testing::ScopedEnvironment environment("America/New_York", "en_US");
    platform::testing::ScopedDataHome home;
    // The readers are passed inside the statement, so the table is built in the child and not in
    // the parent. Code 0 is required because a sanitizer report ends the process with another one.
    EXPECT_EXIT(platform::testing::exitWhileQueuesRead(readers()), ::testing::ExitedWithCode(0),
                "");
}

}  // namespace
}  // namespace ostrel
