/*
 * Checks that WindowHistorySnapshot gives the same answers as the WindowManager it was taken from,
 * and that it stays as it was when the manager's windows change later. The first test uses the
 * live manager as the reference for random histories. The last one follows the snapshot's purpose
 * through a chart request: the windows are changed after the request but before the weights
 * arrive, and the chart must still show the old ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "OstrelKit/foundation/DateRange.h"
#include "OstrelKit/weight/DayCalendar.h"
#include "OstrelKit/weight/WindowHistorySnapshot.h"
#include "tests/OstrelKit/weight/WeightChartTestSupport.h"

namespace ostrel {
namespace {

using platform::Date;
using test::local;

// The snapshot holds its own window objects, so results are compared by dates and not by pointer.
// The outer optional is empty when there is no window, the inner one when the window is still
// open.
std::optional<std::pair<Date, std::optional<Date>>> datesOf(const std::shared_ptr<Window>& w) {
    if (!w) return std::nullopt;
    return std::make_pair(w->startDate(), w->endDate());
}

class WindowHistorySnapshotTest : public testing::WeightChartTest {};

// Random histories around clock changes, with days of two windows, equal windows, open
// windows and a current window: the copy answers every probe as the manager does.
TEST_F(WindowHistorySnapshotTest, AnswersAsTheManager) {
    std::mt19937 random(31);
    for (const char* zone : {"America/New_York", "Europe/Berlin"}) {
        environment_.set("TZ", zone);
        const DayCalendar calendar;
        for (int round = 0; round < 12; ++round) {
            std::vector<std::shared_ptr<Window>> history;
            Date at = local(2024, 10, 1, 6);
            for (int i = 0; i < 40; ++i) {
                // Mostly a few days apart, now and then about the ten days the search reaches.
                const bool far = std::bernoulli_distribution(0.15)(random);
                // Steps are usually 0 to 5 days and in about 15 of 100 cases 8.5 to 12.5, which
                // puts some gaps on either side of ten days.
                at = at.addingTimeInterval(
                    std::uniform_real_distribution<double>(far ? 8.5 : 0, far ? 12.5 : 5)(random) *
                    86400);
                std::optional<Date> end;
                // About one window in ten stays open; the others last up to 14 hours.
                if (std::bernoulli_distribution(0.9)(random))
                    end = at.addingTimeInterval(
                        std::uniform_real_distribution<double>(0, 14 * 3600)(random));
                auto window = std::make_shared<Window>(at, end);
                if (std::bernoulli_distribution(0.2)(random)) window->setNoteText("note");
                history.push_back(window);
                if (std::bernoulli_distribution(0.1)(random))
                    history.push_back(std::make_shared<Window>(at, end));  // an equal twin
            }
            std::shared_ptr<Window> current;
            // Only odd rounds have a current window, starting a day after the last one in the
            // history.
            if (round % 2)
                current = std::make_shared<Window>(at.addingTimeInterval(86400), std::nullopt);
            auto manager = std::make_shared<WindowManager>(at);
            WindowManagerTestPeer::setPreviousWindows(*manager, history);
            if (current) manager->updateActiveWindow(current);
            // Taken only once the history and the active window are set, because later changes to
            // the manager do not reach the copy.
            const auto snapshot = WindowHistorySnapshot::of(*manager);
            const Date now = at.addingTimeInterval(3 * 86400);
            // Probes begin days before the first window, where no answer is expected, and run past
            // the current one. The step of 17 h 20 min 34 s moves the time of day along with each
            // probe.
            for (Date probe = local(2024, 9, 25); probe < now;
                 probe = probe.addingTimeInterval(17 * 3600 + 1234)) {
                const auto expected = manager->windowOnOrBeforeDate(probe);
                const auto found = snapshot->windowOnOrBeforeDate(probe, calendar);
                // Also stops the test when only one side found a window, so found can be
                // dereferenced below once expected is known to be set.
                ASSERT_EQ(datesOf(found), datesOf(expected)) << zone << " " << probe.description();
                if (!expected) continue;
                EXPECT_EQ(snapshot->fastDuration(*found, now, calendar),
                          manager->fastDuration(*expected, now))
                    << zone << " " << probe.description();
            }
            for (const auto& window : manager->allWindows()) {
                EXPECT_EQ(snapshot->fastDuration(*window, now, calendar),
                          manager->fastDuration(*window, now));
            }
        }
    }
}

TEST_F(WindowHistorySnapshotTest, IsACopyTheManagerCannotChange) {
    auto window = std::make_shared<Window>(local(2024, 6, 10, 12), local(2024, 6, 10, 20));
    auto manager = installHistory({window});
    const auto snapshot = WindowHistorySnapshot::of(*manager);
    // Shortens the original after the copy was made; the copy must still end at 20:00, not at
    // 13:00.
    window->setEndDate(local(2024, 6, 10, 13));
    ASSERT_EQ(snapshot->previousWindows().size(), 1u);
    EXPECT_NE(snapshot->previousWindows()[0], window);
    EXPECT_EQ(snapshot->previousWindows()[0]->endDate(), local(2024, 6, 10, 20));
}

// The store answers from its own thread while the main thread goes on changing the manager's
// windows: the chart shows the windows as they were when it was asked for.
TEST_F(WindowHistorySnapshotTest, TheChartReadsNoWindowOffTheManagersThread) {
    auto window = std::make_shared<Window>(local(2024, 6, 13, 12), local(2024, 6, 13, 20));
    auto manager = installHistory({window});
    auto store = std::make_shared<testing::FixedWeightsStore>();
    store->offThread = true;
    // Holds the store's answer back until release(), so the two changes to the windows below fall
    // between the request and its delivery.
    store->held = true;
    WeightManager weights(store);
    std::optional<std::vector<testing::Point>> points;
    weights.generateGraphData(DateRange(DateRange::Kind::week), WeightUnit::kilograms, clock_.now(),
                              [&](std::vector<testing::Point> delivered) {
                                  EXPECT_TRUE(platform::DispatchQueue::isMainThread());
                                  points = std::move(delivered);
                              });
    window->setEndDate(local(2024, 6, 13, 14));
    WindowManagerTestPeer::setPreviousWindows(*manager, {});
    store->release();
    testing::drainMainUntil([&] { return points.has_value(); });
    // The seven points run from daysAgo 6 to 0, so index 4 is two days back, the day of the
    // window. Its duration is 20 - 12 = 8 hours; reading the changed window would give 2, and the
    // emptied history none.
    ASSERT_EQ(points->size(), 7u);
    EXPECT_EQ((*points)[4].daysAgo, 2);
    EXPECT_EQ((*points)[4].windowDuration, 8.0);
}

}  // namespace
}  // namespace ostrel
