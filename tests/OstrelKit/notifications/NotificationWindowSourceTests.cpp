/*
 * Checks how NotificationWindowSource finds the window before a given one, and where it gets its
 * windows from. The first test calls the static lookup with hand-made windows and an optional
 * schedule. The second leaves the source unset and goes through the shared window manager, so it
 * has to install that manager first and clear it afterwards.
 */
#include <gtest/gtest.h>

#include "OstrelKit/foundation/DateTestSupport.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/notifications/NotificationWindowSource.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "platform/testing/ScopedEnvironment.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;

std::shared_ptr<Window> window(Date start, std::optional<Date> end) {
    return std::make_shared<Window>(start, end);
}

// The window whose end starts the fast before a window: from the history and the current
// window, and for windows further on from the schedule.
TEST(NotificationWindowSourceTest, TheWindowBeforeComesFromTheManagersWindowsThenTheSchedule) {
    platform::testing::ScopedEnvironment env("America/New_York", "en_US");
    const auto history = window(local(2024, 5, 4, 12), local(2024, 5, 4, 18));
    const auto current = window(local(2024, 5, 5, 12), local(2024, 5, 5, 20));
    // Oldest first, with the current window last.
    const std::vector<std::shared_ptr<Window>> all = {history, current};
    // Daily 13:00 to 21:00 from 1 May.
    const RepeatingWindowSchedule schedule(window(local(2024, 5, 1, 13), local(2024, 5, 1, 21)),
                                           local(2024, 5, 1));
    // A missing expectedStart means that no window comes before. For 6 May 13:00 the schedule
    // alone would give 5 May 13:00, but the current window, started at 12:00, wins. For 8 May
    // 13:00 the schedule gives 7 May 13:00, and without it the answer falls back to the current
    // window. The schedule's own first window, 1 May 13:00, has nothing before it.
    const struct {
        const char* name;
        Date start;
        bool known, withSchedule;
        std::optional<Date> expectedStart;
    } cases[] = {
        {"the current window", current->startDate(), true, true, history->startDate()},
        {"the first window", history->startDate(), true, true, std::nullopt},
        {"the day after the current window", local(2024, 5, 6, 13), true, true,
         current->startDate()},
        {"three days on", local(2024, 5, 8, 13), true, true, local(2024, 5, 7, 13)},
        {"three days on, no schedule", local(2024, 5, 8, 13), true, false, current->startDate()},
        {"no windows yet", local(2024, 5, 8, 13), false, true, local(2024, 5, 7, 13)},
        {"no windows, no schedule", local(2024, 5, 8, 13), false, false, std::nullopt},
        {"before the schedule starts", local(2024, 5, 1, 13), false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object, so the lookup cannot rely on pointer identity. For the first window even
        // the end differs: 20:00 here, 18:00 in the history.
        const Window w(c.start, c.start.addingTimeInterval(8 * 3600));
        auto before = NotificationWindowSource::windowBefore(
            w, c.known ? all : std::vector<std::shared_ptr<Window>>{},
            c.withSchedule ? &schedule : nullptr);
        // Has to stop the test on a mismatch, because expectedStart is dereferenced below.
        ASSERT_EQ(bool(before), c.expectedStart.has_value());
        if (before) {
            EXPECT_EQ(before->startDate().description(), c.expectedStart->description());
        }
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

using manager_testing::WindowManagerTest;

// Without a source of its own, planning reads the shared window manager, and sees a manager
// that replaces it.
class SharedManagerSourceTest : public WindowManagerTest {
  protected:
    // Runs after a failed assertion too, and before the base fixture is torn down.
    ~SharedManagerSourceTest() override { WindowManager::setShared(nullptr); }
};

TEST_F(SharedManagerSourceTest, PlanningReadsTheSharedWindowManager) {
    // With no source set, shared() falls back to one that reads the window manager.
    NotificationWindowSource::setShared(nullptr);
    auto manager = makeManager();
    const auto last = manager_testing::window(manager_testing::local(2024, 6, 9, 10),
                                              manager_testing::local(2024, 6, 9, 18));
    WindowManagerTestPeer::setPreviousWindows(*manager, {last});
    const auto upcoming = manager_testing::timed(manager_testing::local(2024, 6, 10, 10), 8);
    manager->updateActiveWindow(upcoming);
    WindowManager::setShared(manager);

    const auto source = NotificationWindowSource::shared();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->previousWindows(), manager->previousWindows());
    // One window from the history plus the active one.
    EXPECT_EQ(source->allWindows().size(), 2U);
    EXPECT_EQ(source->currentStatusMode(manager_testing::local(2024, 6, 10, 8)),
              NotificationWindowSource::StatusMode::fasting);
    EXPECT_EQ(source->currentStatusMode(manager_testing::local(2024, 6, 10, 11)),
              NotificationWindowSource::StatusMode::eatingWindow);
    // Compares pointers: the result must be the manager's own window, not an equal copy.
    EXPECT_EQ(source->windowBefore(*upcoming), last);

    // The source is not set again here; the empty list shows that the new manager is picked up by
    // itself.
    WindowManager::setShared(makeManager());
    EXPECT_TRUE(NotificationWindowSource::shared()->allWindows().empty());
}

}  // namespace
}  // namespace ostrel
