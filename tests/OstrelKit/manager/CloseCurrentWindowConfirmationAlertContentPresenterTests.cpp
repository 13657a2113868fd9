/*
 * Checks the confirmation shown before an eating window is closed: when it can be made, what its
 * text says and what its choices do. A test gives the shared manager a current window and then
 * calls make, which reads that manager and yields a presenter only for a window that has already
 * begun. Time comes from the fixture's clock, so the durations in the text are exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "OstrelKit/manager/CloseCurrentWindowConfirmationAlertContentPresenter.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using Presenter = CloseCurrentWindowConfirmationAlertContentPresenter;

// Compared with the whole logged line, emoji included, so any change to the message has to be
// repeated here.
constexpr const char* kIssueLine =
    "\u2139\uFE0F \U0001F6D1 [CRITICAL ISSUE] Invalid state: Could not access current active "
    "window.";

// The shared manager is one made here, with the current window a test gives it.
class CloseWindowAlertTest : public WindowManagerTest {
  protected:
    // Members are initialised before the constructor body, so shared_ already holds its manager.
    // The destructor clears the shared slot so that the next test starts without it.
    CloseWindowAlertTest() { WindowManager::setShared(shared_); }
    ~CloseWindowAlertTest() override { WindowManager::setShared(nullptr); }

    std::optional<Presenter> presenterForWindowStarted(double secondsAgo) {
        shared_->updateActiveWindow(timed(clock_.now().addingTimeInterval(-secondsAgo), 8));
        return Presenter::make(nullptr);
    }

    std::shared_ptr<WindowManager> shared_ = makeManager();
};

TEST_F(CloseWindowAlertTest, BodyTellsHowLongTheWindowHasBeenOpen) {
    struct Case {
        double secondsAgo;
        const char* duration;
    };
    // Units that are zero are left out, as in 3,612 s giving 1h 12s, unless nothing else remains,
    // as in 0s. Fractions are cut and not rounded (59.9 gives 59s), and hours do not roll over
    // into days.
    const Case cases[] = {
        {90 * 60, "1h 30m"},   {3 * 3600 + 5 * 60 + 12, "3h 5m 12s"},
        {3600 + 12, "1h 12s"}, {5 * 60, "5m"},
        {59.9, "59s"},         {0.5, "0s"},
        {25 * 3600, "25h"},
    };
    for (const auto& c : cases) {
        const auto presenter = presenterForWindowStarted(c.secondsAgo);
        ASSERT_TRUE(presenter) << c.duration;
        EXPECT_EQ(presenter->alertBody(),
                  std::string("Your eating window has been open for ") + c.duration);
    }
}

// The units are the user's locale's; the sentence falls back to English without a table.
TEST_F(CloseWindowAlertTest, DurationInTheUsersLocale) {
    const auto presenter = presenterForWindowStarted(90 * 60);
    ASSERT_TRUE(presenter);
    // The locale changes after the presenter is made, so the units must be chosen when the body is
    // read.
    platform::testing::ScopedEnvironment french("America/New_York", "fr_FR");
    EXPECT_EQ(presenter->alertBody(), "Your eating window has been open for 1h 30min");
}

TEST_F(CloseWindowAlertTest, BodyIsMadeAnewOnEveryRead) {
    const auto presenter = presenterForWindowStarted(60);
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->alertBody(), "Your eating window has been open for 1m");
    // 60 s plus 3,600 s makes 3,660 s, with no new presenter.
    clock_.advance(3600);
    EXPECT_EQ(presenter->alertBody(), "Your eating window has been open for 1h 1m");
}

// A time the formatter cannot write (beyond its range) shows as "--".
TEST_F(CloseWindowAlertTest, UnwritableDurationShowsDashes) {
    const auto presenter = presenterForWindowStarted(1e16);
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->alertBody(), "Your eating window has been open for --");
}

TEST_F(CloseWindowAlertTest, HoldsTheSharedManagersRunningWindow) {
    CapturedSystemLog log;
    // Whatever the caller passes, the shared manager's window is the one.
    const auto running = timed(clock_.now().addingTimeInterval(-600), 8);
    shared_->updateActiveWindow(running);
    // The argument has a different start and length, so a presenter built from it would hold the
    // wrong window.
    const auto presenter = Presenter::make(timed(clock_.now().addingTimeInterval(-7200), 2));
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->currentWindow(), running);

    // Only the start counts: a window whose end has passed is still the one to close.
    const auto overdue = timed(clock_.now().addingTimeInterval(-10 * 3600), 8);
    // Started ten hours ago for eight hours, so it ended two hours ago.
    shared_->updateActiveWindow(overdue);
    const auto late = Presenter::make(nullptr);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->currentWindow(), overdue);
    EXPECT_FALSE(log.contains("CRITICAL ISSUE"));
}

TEST_F(CloseWindowAlertTest, NoPresenterWithoutARunningWindow) {
    // Already begun, so it would qualify if make fell back on its argument.
    const auto passed = timed(clock_.now().addingTimeInterval(-600), 8);
    struct Case {
        const char* name;
        std::shared_ptr<Window> current;
    };
    const Case cases[] = {
        {"no current window", nullptr},
        {"starts in a minute", timed(clock_.now().addingTimeInterval(60), 8)},
        {"starts now", timed(clock_.now(), 8)},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        if (c.current) manager->updateActiveWindow(c.current);
        WindowManager::setShared(manager);
        // Capturing starts after the setup, so the one expected line comes from make alone.
        CapturedSystemLog log;
        EXPECT_FALSE(Presenter::make(passed)) << c.name;
        EXPECT_EQ(log.lines, std::vector<std::string>{kIssueLine}) << c.name;
    }
}

TEST_F(CloseWindowAlertTest, ChoicesAndTheirActions) {
    const auto presenter = presenterForWindowStarted(60);
    ASSERT_TRUE(presenter);
    using Action = Presenter::Action;
    // The vector comparison fixes the order as well as the content.
    ASSERT_EQ(presenter->actions(),
              (std::vector<Action>{Action::closeNow, Action::closeAndEdit, Action::discard}));
    struct Case {
        Action action;
        const char* title;
        WindowManager::Action windowManagerAction;
    };
    const Case cases[] = {
        {Action::closeNow, "Close Now", WindowManagerAction::closeEatingWindow()},
        {Action::closeAndEdit, "Close & Edit...", WindowManagerAction::closeEatingWindowAndEdit()},
        {Action::discard, "Discard Eating Window", WindowManagerAction::discardEatingWindow()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action.title(), c.title);
        EXPECT_EQ(c.action.windowManagerAction(), c.windowManagerAction) << c.title;
        EXPECT_EQ(c.action.windowManagerAction().kind(), c.windowManagerAction.kind()) << c.title;
    }
    const std::unordered_set<Action> distinct(presenter->actions().begin(),
                                              presenter->actions().end());
    // A size of three needs a hash and an equality that keep the choices apart.
    EXPECT_EQ(distinct.size(), 3u);
}

}  // namespace
}  // namespace ostrel
