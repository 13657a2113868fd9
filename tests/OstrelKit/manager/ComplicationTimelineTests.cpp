/*
 * Checks how a timeline is built from a window manager and then spread into dated items. The
 * generator goes from a reference date through the history, current window and schedule,
 * alternating eating entries with the fasts between them, and normally closes with a placeholder
 * that marks where the timeline runs out. The interpolation step takes those entries and divides
 * their spans into thirtieths. The two limits differ: a small entry limit shortens the timeline,
 * but an item limit of zero or less means no limit.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/manager/ComplicationTimeline.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using Entry = ComplicationTimelineEntry;
using Generator = ComplicationTimelineGenerator;

// "placeholder <date>", "eating <start>", "fasting <start window's start> -> <end window's
// start|nil>".
std::string describe(const Entry& entry) {
    switch (entry.kind()) {
        case Entry::Kind::placeholder:
            return "placeholder " + iso(entry.startDate());
        case Entry::Kind::eatingWindow:
            return "eating " + iso(entry.window()->startDate());
        case Entry::Kind::fasting:
            // A fast is labelled with the start of the window before it, not with the moment the
            // fast begins, so expected strings repeat the start of the preceding eating entry.
            return "fasting " + iso(entry.window()->startDate()) + " -> " +
                   (entry.endWindow() ? iso(entry.endWindow()->startDate()) : "nil");
    }
    return "?";
}

std::vector<std::string> describe(const std::vector<Entry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(describe(entry));
    return result;
}

// The first window of the list that starts on or after the date.
class ListSchedule : public StuckSchedule {
  public:
    // The base is initialised before windows_, so the front element is read while the vector is
    // still full. The list must not be empty.
    explicit ListSchedule(std::vector<std::shared_ptr<Window>> windows)
        : StuckSchedule(windows.front()), windows_(std::move(windows)) {}
    // Scans in list order, so the windows have to be sorted by start. A null result tells the
    // generator that the schedule has ended.
    std::shared_ptr<Window> nextEatingWindow(Date onOrAfter) const override {
        for (const auto& window : windows_)
            if (window->startDate() >= onOrAfter) return window->copy();
        return nullptr;
    }
    using WindowSchedule::nextEatingWindow;

  private:
    std::vector<std::shared_ptr<Window>> windows_;
};

class ComplicationTimelineTest : public WindowManagerTest {
  protected:
    std::vector<std::string> timeline(int limit) {
        return describe(Generator::generateTimeline(limit, ref_, *manager_));
    }
    static std::string seven(Date date) { return iso(addingDays(date, 7)); }

    // 08:00 on Monday 10 June 2024, so a window at 07:00 has begun and one at 12:00 is still
    // ahead.
    const Date ref_ = local(2024, 6, 10, 8);
    std::shared_ptr<WindowManager> manager_ = makeManager();
};

TEST_F(ComplicationTimelineTest, EmptyManager) {
    for (int limit : {1, 2, 5})
        EXPECT_EQ(timeline(limit), std::vector<std::string>{"placeholder " + iso(ref_)}) << limit;
    // With nothing to show, a limit of zero or below gives an empty list. INT_MIN is the value
    // from which subtracting even one would overflow.
    for (int limit : {0, -1, INT_MIN}) EXPECT_TRUE(timeline(limit).empty()) << limit;
}

TEST_F(ComplicationTimelineTest, BegunWindowWithoutSchedule) {
    const auto begun = timed(local(2024, 6, 10, 7), 8);
    manager_->updateActiveWindow(begun);
    const std::string eating = "eating " + iso(begun->startDate());
    const std::string fast = "fasting " + iso(begun->startDate()) + " -> nil";
    // The window runs from 07:00 to 15:00. With room for the open fast, the placeholder falls
    // seven days after that end, which is the longest the fast can last.
    EXPECT_EQ(timeline(3), (std::vector<std::string>{
                               eating, fast, "placeholder " + seven(local(2024, 6, 10, 15))}));
    // With no room for the fast, the placeholder takes its place and moves to 15:00 itself, where
    // the eating entry runs out.
    EXPECT_EQ(timeline(2),
              (std::vector<std::string>{eating, "placeholder " + iso(local(2024, 6, 10, 15))}));
    EXPECT_EQ(timeline(1), std::vector<std::string>{eating});
    // A begun window is kept even for a limit of zero, unlike the manager with no windows above.
    EXPECT_EQ(timeline(0), std::vector<std::string>{eating});

    // A window that begins at the reference date has begun; an open one ends 20 hours on.
    manager_->updateActiveWindow(window(ref_, std::nullopt));
    // 08:00 plus 20 hours is 04:00 on 11 June, and the placeholder comes a week after that.
    EXPECT_EQ(timeline(3),
              (std::vector<std::string>{"eating " + iso(ref_), "fasting " + iso(ref_) + " -> nil",
                                        "placeholder " + seven(local(2024, 6, 11, 4))}));
}

TEST_F(ComplicationTimelineTest, UpcomingWindowWithoutHistory) {
    const auto upcoming = timed(local(2024, 6, 10, 12), 8);
    manager_->updateActiveWindow(upcoming);
    // Without history there is no fast to show before noon, so a placeholder fills the time from
    // the reference date. The window ends at 20:00 and the rest follows as for a begun one.
    EXPECT_EQ(timeline(4), (std::vector<std::string>{
                               "placeholder " + iso(ref_), "eating " + iso(upcoming->startDate()),
                               "fasting " + iso(upcoming->startDate()) + " -> nil",
                               "placeholder " + seven(local(2024, 6, 10, 20))}));
}

TEST_F(ComplicationTimelineTest, UpcomingWindowAfterHistory) {
    const auto last = timed(local(2024, 6, 9, 10), 8);
    WindowManagerTestPeer::setPreviousWindows(*manager_, {last});
    const auto upcoming = timed(local(2024, 6, 10, 12), 8);
    manager_->updateActiveWindow(upcoming);
    // The last window turns the leading placeholder into a fast up to the upcoming window. Five
    // entries are allowed but four come back, since no schedule supplies another window.
    EXPECT_EQ(timeline(5),
              (std::vector<std::string>{
                  "fasting " + iso(last->startDate()) + " -> " + iso(upcoming->startDate()),
                  "eating " + iso(upcoming->startDate()),
                  "fasting " + iso(upcoming->startDate()) + " -> nil",
                  "placeholder " + seven(local(2024, 6, 10, 20))}));

    // Seven days or more after the last window's latest end: an open fast, and the current
    // window gets no entry of its own.
    auto distant = makeManager();
    const auto old = timed(local(2024, 6, 1, 10), 8);
    WindowManagerTestPeer::setPreviousWindows(*distant, {old});
    // Exactly 604,800 s after the end at 18:00 on 1 June, so the bound itself counts as too far.
    const Date farStart = local(2024, 6, 1, 18).addingTimeInterval(604800);
    distant->updateActiveWindow(timed(farStart, 8));
    EXPECT_EQ(describe(Generator::generateTimeline(5, farStart.addingTimeInterval(-60), *distant)),
              (std::vector<std::string>{"fasting " + iso(old->startDate()) + " -> nil",
                                        "placeholder " + seven(local(2024, 6, 1, 18))}));
}

TEST_F(ComplicationTimelineTest, ScheduleWithoutCurrentWindow) {
    const auto next = timed(local(2024, 6, 11, 10), 8);
    WindowManagerTestPeer::setSchedule(*manager_, std::make_shared<SingleWindowSchedule>(next));
    // A fast begins at its window's latest end. For the check on entries[0] to hold, the window
    // standing in before this fast must start and end at the reference date.
    const auto entries = Generator::generateTimeline(10, ref_, *manager_);
    EXPECT_EQ(describe(entries),
              (std::vector<std::string>{"fasting " + iso(ref_) + " -> " + iso(next->startDate()),
                                        "eating " + iso(next->startDate()),
                                        "fasting " + iso(next->startDate()) + " -> nil",
                                        "placeholder " + seven(local(2024, 6, 11, 18))}));
    // The fast before the first window starts at the reference date.
    EXPECT_EQ(entries[0].relevantDates().start, ref_);
}

// Seven days or more between two scheduled windows: no fast between them.
TEST_F(ComplicationTimelineTest, DistantScheduledWindowsGetNoFastBetweenThem) {
    const auto first = timed(local(2024, 6, 11, 10), 8);
    // Starts exactly seven days after first ends at 18:00, which is already too far for a fast.
    const auto distant = timed(local(2024, 6, 11, 18).addingTimeInterval(604800), 8);
    // One second short of a day after distant starts, so a search that skipped a whole day ahead
    // would miss it. The gap after distant's eight hours is under seven days, so a fast joins the
    // two.
    const auto near = timed(distant->startDate().addingTimeInterval(86400 - 1), 8);
    WindowManagerTestPeer::setSchedule(
        *manager_,
        std::make_shared<ListSchedule>(std::vector<std::shared_ptr<Window>>{first, distant, near}));
    EXPECT_EQ(
        timeline(10),
        (std::vector<std::string>{
            "fasting " + iso(ref_) + " -> " + iso(first->startDate()),
            "eating " + iso(first->startDate()), "eating " + iso(distant->startDate()),
            "fasting " + iso(distant->startDate()) + " -> " + iso(near->startDate()),
            "eating " + iso(near->startDate()), "fasting " + iso(near->startDate()) + " -> nil",
            "placeholder " + seven(near->latestPossibleEndDate())}));
}

// Each kind of schedule, with an upcoming current window the schedule goes on from.
TEST_F(ComplicationTimelineTest, EachScheduleKind) {
    const auto at10 = [](int day) { return iso(local(2024, 6, day, 10)); };
    // Monday 3 June and Thursday 6 June only give the weekday and time; from Monday 10 June the
    // next starts are Thursday 13 and Monday 17.
    WeekdayTemplates weekly{{DayOfWeek::monday, timed(local(2024, 6, 3, 10), 8)},
                            {DayOfWeek::thursday, timed(local(2024, 6, 6, 10), 8)}};
    struct Case {
        const char* name;
        std::shared_ptr<WindowSchedule> schedule;
        std::vector<std::string> windows;  // the starts of the eating entries
    };
    const Case cases[] = {
        {"single",
         std::make_shared<SingleWindowSchedule>(timed(local(2024, 6, 12, 10), 8)),
         {at10(10), at10(12)}},
        {"daily", daily(10, 0, 8), {at10(10), at10(11), at10(12)}},
        {"weekly",
         std::make_shared<RepeatingWindowSchedule>(weekly, local(2020, 1, 1)),
         {at10(10), at10(13), at10(17)}},
        {"fasting plan",
         std::make_shared<FastingPlanWindowSchedule>(timed(local(2020, 1, 1, 10), 8),
                                                     local(2020, 1, 1)),
         {at10(10), at10(11), at10(12)}},
        // Fasts of 16 hours from the end of the current window, each followed by 8 hours.
        {"fasting goal",
         std::make_shared<FastingGoalSchedule>(FastingGoalSchedule::Mode::repeating(), 16 * 3600.0,
                                               WindowType::timed(8), local(2024, 6, 10, 18)),
         {at10(10), at10(11), at10(12)}},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        WindowManagerTestPeer::setSchedule(*manager, c.schedule);
        manager->updateActiveWindow(timed(local(2024, 6, 10, 10), 8));
        std::vector<std::string> eatingStarts;
        // Seven entries hold a lead-in, three windows, the two fasts between them and the closing
        // placeholder, which is why the endless schedules stop at three starts. The single
        // schedule runs out after two.
        const auto entries = Generator::generateTimeline(7, ref_, *manager);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].kind() != Entry::Kind::eatingWindow) continue;
            eatingStarts.push_back(iso(entries[i].window()->startDate()));
            // Each window after the first follows the fast that ends at it.
            if (i > 1) {
                EXPECT_EQ(entries[i - 1].kind(), Entry::Kind::fasting) << c.name;
                // The fast and the entry after it must agree on the window, or a fast would end at
                // one time and eating begin at another.
                EXPECT_EQ(entries[i - 1].endWindow(), entries[i].window()) << c.name;
            }
        }
        EXPECT_EQ(eatingStarts, c.windows) << c.name;
        EXPECT_EQ(entries.back().kind(), Entry::Kind::placeholder) << c.name;
        EXPECT_LE(entries.size(), 7u) << c.name;

        // Spread for complications that cannot animate: every entry's items begin at its
        // start, and the whole stays in time order up to the placeholder.
        const auto items = Generator::interpolateTimlineForNonAnimatedComplications(entries, 0);
        ASSERT_FALSE(items.empty()) << c.name;
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_LE(items[i - 1].date, items[i].date) << c.name << " item " << i;
        // Moves only forward, so it finds the first item of an entry as long as items keep the
        // order of the entries. It stops on the match, and the next, different entry pushes it on.
        std::size_t next = 0;
        for (const auto& entry : entries) {
            while (next < items.size() && !(items[next].entry == entry)) ++next;
            ASSERT_LT(next, items.size()) << c.name;
            EXPECT_EQ(items[next].date, entry.startDate()) << c.name;
        }
        EXPECT_EQ(items.back().entry, entries.back()) << c.name;
        EXPECT_GT(items.size(), entries.size()) << c.name;
    }
}

TEST_F(ComplicationTimelineTest, LimitEndsANeverEndingSchedule) {
    WindowManagerTestPeer::setSchedule(*manager_, daily(10, 0, 8));
    const auto entries = timeline(10);
    ASSERT_EQ(entries.size(), 10u);
    // Entry 0 is the fast up to 10 June and windows take the odd places, so the window of 14 June
    // would be entry 9. That last slot belongs to the placeholder, and the window itself is
    // dropped.
    EXPECT_EQ(entries[8],
              "fasting " + iso(local(2024, 6, 13, 10)) + " -> " + iso(local(2024, 6, 14, 10)));
    // After a fast with an end window: at the latest end of that window.
    EXPECT_EQ(entries[9], "placeholder " + iso(local(2024, 6, 14, 18)));

    // No limit makes more than the fixed maximum.
    const auto capped = Generator::generateTimeline(INT_MAX, ref_, *manager_);
    // A daily schedule never ends, so without this cap the largest int would keep the generator
    // running.
    ASSERT_EQ(capped.size(), static_cast<std::size_t>(Generator::kMaximumEntries));
    EXPECT_EQ(capped.back().kind(), Entry::Kind::placeholder);
}

TEST(ComplicationTimelineEntryTest, RelevantDatesAndEquality) {
    const Date start(1000);
    const auto closed = window(start, start.addingTimeInterval(8 * 3600));
    const auto open = window(start, std::nullopt);
    const auto next = window(start.addingTimeInterval(86400), std::nullopt);
    struct Case {
        const char* name;
        Entry entry;
        Date start;
        std::optional<Date> recommendedEnd;
        std::optional<Date> latestEnd;
    };
    // An open window is given 10 hours as recommended and 20 hours at most; an open fast after it
    // counts from those 20 hours, with one day recommended and seven days at most. A closed window
    // and a fast to a known window have the same date for both ends.
    const Case cases[] = {
        {"placeholder", Entry::placeholder(start), start, std::nullopt, std::nullopt},
        {"closed window", Entry::eatingWindow(closed), start, start.addingTimeInterval(28800),
         start.addingTimeInterval(28800)},
        {"open window", Entry::eatingWindow(open), start, start.addingTimeInterval(36000),
         start.addingTimeInterval(72000)},
        {"fast to a window", Entry::fasting(closed, next), start.addingTimeInterval(28800),
         next->startDate(), next->startDate()},
        {"open fast after an open window", Entry::fasting(open, nullptr),
         start.addingTimeInterval(72000), start.addingTimeInterval(72000 + 86400),
         start.addingTimeInterval(72000 + 604800)},
    };
    for (const auto& c : cases) {
        const auto dates = c.entry.relevantDates();
        EXPECT_EQ(dates.start, c.start) << c.name;
        EXPECT_EQ(dates.recommendedEndDate, c.recommendedEnd) << c.name;
        EXPECT_EQ(dates.latestPossibleEndDate, c.latestEnd) << c.name;
    }

    EXPECT_EQ(Entry::placeholder(start), Entry::placeholder(Date(1000)));
    EXPECT_NE(Entry::placeholder(start), Entry::placeholder(Date(1001)));
    // Copies are equal by content, so entries may hold separate window objects.
    EXPECT_EQ(Entry::eatingWindow(closed), Entry::eatingWindow(closed->copy()));
    EXPECT_NE(Entry::eatingWindow(closed), Entry::eatingWindow(open));
    EXPECT_NE(Entry::eatingWindow(open), Entry::fasting(open, nullptr));
    EXPECT_EQ(Entry::fasting(closed, next), Entry::fasting(closed->copy(), next->copy()));
    EXPECT_NE(Entry::fasting(closed, next), Entry::fasting(closed, nullptr));
    EXPECT_EQ(Entry::fasting(closed, nullptr), Entry::fasting(closed->copy(), nullptr));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((InterpolatedTimelineEntry{start, Entry::placeholder(start)}),
              (InterpolatedTimelineEntry{Date(1000), Entry::placeholder(Date(1000))}));
    EXPECT_NE((InterpolatedTimelineEntry{start, Entry::placeholder(start)}),
              (InterpolatedTimelineEntry{Date(1001), Entry::placeholder(start)}));
}

// The offsets of the items from the first one.
std::vector<double> offsets(const std::vector<InterpolatedTimelineEntry>& items) {
    // front() is read only inside the loop, so an empty list gives an empty result.
    std::vector<double> result;
    for (const auto& item : items)
        result.push_back(item.date.timeIntervalSince(items.front().date));
    return result;
}

std::vector<double> evenly(int count, double step) {
    std::vector<double> result;
    for (int i = 0; i < count; ++i) result.push_back(i * step);
    return result;
}

TEST(ComplicationTimelineInterpolationTest, SpreadsEachEntry) {
    const Date eight = Date(3600 * 8);
    const auto spread = [](const Entry& entry, int limit = 0) {
        return Generator::interpolateTimlineForNonAnimatedComplications({entry}, limit);
    };
    EXPECT_EQ(spread(Entry::placeholder(eight)),
              (std::vector<InterpolatedTimelineEntry>{{eight, Entry::placeholder(eight)}}));

    const auto closed = window(eight, eight.addingTimeInterval(8 * 3600));
    const auto items = spread(Entry::eatingWindow(closed));
    // 28,800 s divided by 30 is 960 s. Items sit at steps 0 to 29, so the last is at 27,840 s, or
    // 7 h 44 min, and none falls on the end.
    EXPECT_EQ(offsets(items), evenly(30, 960));
    EXPECT_EQ(items.front().date, eight);
    EXPECT_EQ(items.back().date, eight.addingTimeInterval(7 * 3600 + 44 * 60));
    EXPECT_EQ(items.back().entry, Entry::eatingWindow(closed));

    const auto open = window(eight, std::nullopt);
    const auto openItems = spread(Entry::eatingWindow(open));
    // The span is the recommended 36,000 s, not the latest 72,000 s, giving 1,200 s a step. Unlike
    // the closed window, this one also gets an item at the recommended end, which makes 31.
    EXPECT_EQ(offsets(openItems), evenly(31, 1200));
    EXPECT_EQ(openItems.back().date, eight.addingTimeInterval(36000));
    EXPECT_EQ(offsets(spread(Entry::fasting(closed, nullptr))), evenly(31, 2880));

    // An end before the start spreads backwards.
    EXPECT_EQ(offsets(spread(Entry::eatingWindow(window(eight, eight.addingTimeInterval(-3600))))),
              evenly(30, -120));
}

// A span of no length (a window ending at its start, a fast ending where it starts) has a
// step of 0: one item at its start, not none and not without end.
TEST(ComplicationTimelineInterpolationTest, ZeroLengthEntryGivesOneItem) {
    const Date start(5000);
    const auto instant = window(start, start);
    const auto following = window(start, start.addingTimeInterval(3600));
    // The fast starts where instant ends, at 5000, and following starts there too, so its span is
    // zero as well. A loop that waits for the date to pass the end would never finish with a step
    // of 0.
    const Entry entries[] = {Entry::eatingWindow(instant), Entry::fasting(instant, following)};
    for (const auto& entry : entries) {
        const auto items = Generator::interpolateTimlineForNonAnimatedComplications({entry}, 0);
        EXPECT_EQ(items, (std::vector<InterpolatedTimelineEntry>{{start, entry}}));
    }
    // The widest span still gives its 30 items.
    const auto widest = window(Date::distantPast(), Date::distantFuture());
    EXPECT_EQ(
        Generator::interpolateTimlineForNonAnimatedComplications({Entry::eatingWindow(widest)}, 0)
            .size(),
        30u);
}

// i * step may round below the span for i = 30 (30 x 1024.1 for 30,723 s): the entry still
// gives 30 items, the last one step before its end, never one at the end itself.
TEST(ComplicationTimelineInterpolationTest, EveryWholeSecondSpanGivesThirtyItems) {
    const Date start(736'000'000);
    // 72,000 s is 20 hours, the longest an open window can last.
    for (int seconds = 1; seconds <= 72'000; ++seconds) {
        const Date end = start.addingTimeInterval(seconds);
        const auto items = Generator::interpolateTimlineForNonAnimatedComplications(
            {Entry::eatingWindow(window(start, end))}, 0);
        ASSERT_EQ(items.size(), 30u) << seconds << " s";
        EXPECT_LT(items.back().date, end) << seconds << " s";
        // An exact comparison: the date has to come from step number times step, since adding the
        // step 29 times could round differently.
        EXPECT_EQ(items.back().date, start.addingTimeInterval(29 * (seconds / 30.0)))
            << seconds << " s";
    }
}

TEST(ComplicationTimelineInterpolationTest, StopsAtTheLimit) {
    const Date start(0);
    const std::vector<Entry> entries{
        Entry::placeholder(start),
        Entry::eatingWindow(window(start, start.addingTimeInterval(3000)))};
    EXPECT_TRUE(Generator::interpolateTimlineForNonAnimatedComplications({}, 5).empty());
    const auto five = Generator::interpolateTimlineForNonAnimatedComplications(entries, 5);
    // The limit counts items across entries: one for the placeholder, then four from the window at
    // 0, 100, 200 and 300 s, as 3,000 s over 30 gives 100.
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0].entry, entries[0]);
    EXPECT_EQ(five[4].date, start.addingTimeInterval(300));
    EXPECT_EQ(Generator::interpolateTimlineForNonAnimatedComplications(entries, 1).size(), 1u);
    // Zero and negative limits give all 31 items, 1 plus 30, and a limit above that changes
    // nothing.
    EXPECT_EQ(Generator::interpolateTimlineForNonAnimatedComplications(entries, 0).size(), 31u);
    EXPECT_EQ(Generator::interpolateTimlineForNonAnimatedComplications(entries, -3).size(), 31u);
    EXPECT_EQ(Generator::interpolateTimlineForNonAnimatedComplications(entries, 100).size(), 31u);
}

}  // namespace
}  // namespace ostrel
