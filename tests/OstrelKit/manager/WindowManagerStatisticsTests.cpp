/*
 * Checks the totals, averages and extremes a window manager computes over a range of days, for
 * eating windows and for the fasts that follow them. A range is turned into local calendar days,
 * the windows on those days are collected, and their durations are summed. The two modes divide
 * differently: window durations by the number of days, fasts by the number of windows found.
 * Expected times rest on the test clock, which stands at 1 June 2024, and on New York time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OstrelKit/manager/WindowManagerStatistics.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Durations and totals are in seconds.
constexpr double kHour = 3600;

class WindowManagerStatisticsTest : public WindowManagerTest {
  protected:
    // Clears the shared manager after every test, also when a failed assertion ends the test
    // early, so that it cannot influence the next one.
    ~WindowManagerStatisticsTest() override { WindowManager::setShared(nullptr); }

    // History windows of the given lengths at 10:00 on May 1, 2, ... (New York).
    std::shared_ptr<WindowManager> withHistory(const std::vector<double>& hours) {
        auto manager = makeManager();
        std::vector<std::shared_ptr<Window>> windows;
        for (std::size_t i = 0; i < hours.size(); ++i) {
            // Entry i falls on the local day May 1 + i, which ties a test's list of lengths to
            // dates: the third entry is the window of May 3.
            const Date start = local(2024, 5, 1 + static_cast<int>(i), 10);
            windows.push_back(window(start, start.addingTimeInterval(hours[i] * kHour)));
        }
        WindowManagerTestPeer::setPreviousWindows(*manager, windows);
        return manager;
    }
};

// The days run forward from `from`, as many as `to` lies away in either direction.
TEST_F(WindowManagerStatisticsTest, DaysOfTheRange) {
    // Twenty windows cover May 1 to 20, so the last case below asks for three days that have none.
    // Each starts at 10:00 EDT, which is 14:00Z in the expected texts.
    auto manager = withHistory(std::vector<double>(20, 5));
    struct Case {
        const char* what;
        Date from;
        Date to;
        std::vector<std::string> days;
    };
    // April 29 lies six days before May 5, and the range still becomes May 5 to 11. In the one-day
    // case the differing hours play no part.
    const Case cases[] = {
        {"one day", local(2024, 5, 5, 8), local(2024, 5, 5, 23), {"2024-05-05T14:00:00Z"}},
        {"six days on",
         local(2024, 5, 5),
         local(2024, 5, 11),
         {"2024-05-05T14:00:00Z", "2024-05-06T14:00:00Z", "2024-05-07T14:00:00Z",
          "2024-05-08T14:00:00Z", "2024-05-09T14:00:00Z", "2024-05-10T14:00:00Z",
          "2024-05-11T14:00:00Z"}},
        {"six days back, still forward",
         local(2024, 5, 5),
         local(2024, 4, 29),
         {"2024-05-05T14:00:00Z", "2024-05-06T14:00:00Z", "2024-05-07T14:00:00Z",
          "2024-05-08T14:00:00Z", "2024-05-09T14:00:00Z", "2024-05-10T14:00:00Z",
          "2024-05-11T14:00:00Z"}},
        {"days without windows skipped",
         local(2024, 5, 19),
         local(2024, 5, 23),
         {"2024-05-19T14:00:00Z", "2024-05-20T14:00:00Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto statistics =
            manager->statisticsForDatesFrom(c.from, c.to, WindowHistoryDisplayMode::windowDuration);
        EXPECT_EQ(starts(statistics.windows), c.days);
    }
}

TEST_F(WindowManagerStatisticsTest, WindowDurationsAverageOverTheDays) {
    auto manager = makeManager();
    const auto only = window(local(2024, 5, 3, 17), local(2024, 5, 3, 22));
    WindowManagerTestPeer::setPreviousWindows(*manager, {only});
    const auto statistics = manager->statisticsForDatesFrom(
        local(2024, 5, 1), local(2024, 5, 7), WindowHistoryDisplayMode::windowDuration);
    ASSERT_EQ(statistics.windows.size(), 1u);
    EXPECT_EQ(statistics.total, 18000);
    // All seven days of the range count, including the six without a window: 18,000 s / 7 is about
    // 2,571 s.
    EXPECT_EQ(statistics.average, 18000.0 / 7);
    EXPECT_EQ(statistics.min, only);
    EXPECT_EQ(statistics.max, only);
}

// Among equal shortest the earliest day, among equal longest the latest.
TEST_F(WindowManagerStatisticsTest, MinAndMaxOfEqualDurations) {
    auto manager = withHistory({5, 3, 6, 3, 6, 4});
    const auto& history = manager->previousWindows();
    const auto statistics = manager->statisticsForDatesFrom(
        local(2024, 5, 1), local(2024, 5, 6), WindowHistoryDisplayMode::windowDuration);
    // The 3-hour windows are on May 2 and 4 and the 6-hour ones on May 3 and 5, so the results are
    // entries 1 and 4. The same six lengths add up to 27 hours.
    EXPECT_EQ(statistics.min, history[1]);
    EXPECT_EQ(statistics.max, history[4]);
    EXPECT_EQ(statistics.total, 27 * kHour);
    EXPECT_EQ(statistics.average, 27 * kHour / 6);
}

// A running window counts its elapsed time; an open one that has not started counts 0 and
// is neither shortest nor longest.
TEST_F(WindowManagerStatisticsTest, OpenWindows) {
    auto manager = makeManager();
    const auto upcoming = window(local(2024, 6, 2, 9), std::nullopt);
    WindowManagerTestPeer::setPreviousWindows(*manager, {upcoming});
    const auto running = window(clock_.now().addingTimeInterval(-2 * kHour), std::nullopt);
    manager->updateActiveWindow(running);
    const auto statistics = manager->statisticsForDatesFrom(
        local(2024, 6, 1), local(2024, 6, 2), WindowHistoryDisplayMode::windowDuration);
    // The windows come in the order of their days. The current window on June 1 precedes the one
    // on June 2, although that one is in the history.
    EXPECT_THAT(statistics.windows, ElementsAre(running, upcoming));
    EXPECT_EQ(statistics.total, 2 * kHour);
    // If the upcoming window took part with its 0, it would be the shortest.
    EXPECT_EQ(statistics.min, running);
    EXPECT_EQ(statistics.max, running);
}

// Fasts average over the windows found; with none that is 0, not NaN.
TEST_F(WindowManagerStatisticsTest, FastingDurations) {
    auto manager = withHistory({5, 5, 6});
    // May 1 15:00 to May 2 10:00, May 2 15:00 to May 3 10:00, May 3 16:00 to now (June 1).
    const auto statistics = manager->statisticsForDatesFrom(
        local(2024, 5, 1), local(2024, 5, 2), WindowHistoryDisplayMode::fastingDuration);
    EXPECT_EQ(statistics.windows.size(), 2u);
    // Both fasts last from 15:00 to 10:00 the next day, 19 hours each. The second one needs the
    // window of May 3, which lies outside the range, so the following window is looked up in the
    // whole history.
    EXPECT_EQ(statistics.total, 38 * kHour);
    EXPECT_EQ(statistics.average, 19 * kHour);

    // The last fast lasts seven days or more: no fast, so neither min nor max.
    const auto last = manager->statisticsForDatesFrom(local(2024, 5, 3), local(2024, 5, 3),
                                                      WindowHistoryDisplayMode::fastingDuration);
    // The window is still listed although its fast counts 0, so a filled list does not guarantee a
    // shortest or longest window.
    EXPECT_EQ(last.windows.size(), 1u);
    EXPECT_EQ(last.total, 0);
    EXPECT_FALSE(last.min);
    EXPECT_FALSE(last.max);

    const auto none = manager->statisticsForDatesFrom(local(2024, 5, 10), local(2024, 5, 16),
                                                      WindowHistoryDisplayMode::fastingDuration);
    EXPECT_THAT(none.windows, IsEmpty());
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.average, 0);
    EXPECT_FALSE(std::isnan(none.average));
    EXPECT_FALSE(none.min);
    EXPECT_FALSE(none.max);
}

// The fasts are this manager's, whatever the shared manager holds.
TEST_F(WindowManagerStatisticsTest, FastsAreMeasuredInTheReceivingManager) {
    auto manager = withHistory({5, 5});
    auto shared = makeManager();
    // In the shared manager the May 1 window would be followed by one at May 1 20:00.
    WindowManagerTestPeer::setPreviousWindows(
        *shared,
        {manager->previousWindows()[0], window(local(2024, 5, 1, 20), local(2024, 5, 1, 21))});
    WindowManager::setShared(shared);
    const auto statistics = manager->statisticsForDatesFrom(
        local(2024, 5, 1), local(2024, 5, 1), WindowHistoryDisplayMode::fastingDuration);
    // From 15:00 to 10:00 the next day is 19 hours. Measured in the shared manager, the fast would
    // end at 20:00 and give 5.
    EXPECT_EQ(statistics.total, 19 * kHour);
}

TEST_F(WindowManagerStatisticsTest, ModeDefaultsToTheSetting) {
    auto manager = withHistory({5, 5});
    const Date from = local(2024, 5, 1);
    // With no mode given and the setting untouched, the window's own 5 hours are counted.
    EXPECT_EQ(manager->statisticsForDatesFrom(from, from, std::nullopt).total, 5 * kHour);
    Setting::windowHistoryMode().update(WindowHistoryDisplayMode::fastingDuration);
    // The same manager and range now give the fast of 19 hours, so the setting is read at each
    // call and not kept from an earlier one.
    EXPECT_EQ(manager->statisticsForDatesFrom(from, from, std::nullopt).total, 19 * kHour);
}

}  // namespace
}  // namespace ostrel
