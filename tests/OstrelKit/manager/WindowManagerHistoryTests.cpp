#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "OstrelKit/manager/WindowOperationsTestSupport.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WindowManagerHistoryTest : public WindowManagerTest {
  protected:
    // A: Jun 1 18:00 to Jun 2 01:00, B: Jun 4 01:00-05:00, C: Jun 6 03:00-05:00,
    // D: Jun 8 22:00 still open; current E: Jun 10 12:00-18:00 (New York).
    void fill(WindowManager& manager) {
        // The history is given in order of start, with the open window D as its newest. E is only
        // the current window and is not in the history.
        named_ = {{"A", window(local(2024, 6, 1, 18), local(2024, 6, 2, 1))},
                  {"B", window(local(2024, 6, 4, 1), local(2024, 6, 4, 5))},
                  {"C", window(local(2024, 6, 6, 3), local(2024, 6, 6, 5))},
                  {"D", window(local(2024, 6, 8, 22), std::nullopt)},
                  {"E", window(local(2024, 6, 10, 12), local(2024, 6, 10, 18))}};
        WindowManagerTestPeer::setPreviousWindows(
            manager, {named_["A"], named_["B"], named_["C"], named_["D"]});
        manager.updateActiveWindow(named_["E"]);
        log_.events.clear();
    }
    // Matches by object and not by content, so a conflict reported through a copy gives "?"
    // instead of a name. It needs fill to have run first.
    std::string nameOf(const WindowManager::ImportResult& result) {
        if (result.isSuccess()) return "success";
        for (const auto& [name, w] : named_)
            if (w == result.conflictingWindow()) return name;
        return "?";
    }
    std::map<std::string, std::shared_ptr<Window>> named_;
};

TEST_F(WindowManagerHistoryTest, ImportTestCases) {
    struct Case {
        const char* what;
        Date start;
        std::optional<Date> end;
        const char* replaced;  // a name, or "" for none
        const char* expected;  // "success" or the conflicting window's name
    };
    // Windows that start on the same day conflict even without overlap: 08:00 to 10:00 on June 1
    // meets A, which starts at 18:00. Across days the hours decide. A ends at 01:00, so a start at
    // 00:30 conflicts and one at 01:00 does not. A window to 02:00 on June 4 meets B, which starts
    // at 01:00, but one to 02:00 on June 6 stops before C at 03:00. The open window from June 3 is
    // not held against B. E counts when A is being replaced, but not when nothing or E itself is.
    const Case cases[] = {
        {"same day as A", local(2024, 6, 1, 8), local(2024, 6, 1, 10), "", "A"},
        {"starts before A's end", local(2024, 6, 2, 0, 30), local(2024, 6, 2, 6), "", "A"},
        {"starts at A's end", local(2024, 6, 2, 1), local(2024, 6, 2, 6), "", "success"},
        {"ends after B's start", local(2024, 6, 3, 20), local(2024, 6, 4, 2), "", "B"},
        {"ends before C's start", local(2024, 6, 5, 20), local(2024, 6, 6, 2), "", "success"},
        {"open, into B's day", local(2024, 6, 3, 20), std::nullopt, "", "success"},
        {"after open D", local(2024, 6, 9, 0, 30), local(2024, 6, 9, 2), "", "success"},
        {"current ignored", local(2024, 6, 10, 8), local(2024, 6, 10, 10), "", "success"},
        {"current counts", local(2024, 6, 10, 8), local(2024, 6, 10, 10), "A", "E"},
        {"replaced A not counted", local(2024, 6, 1, 8), local(2024, 6, 1, 10), "A", "success"},
        {"replacing current", local(2024, 6, 10, 8), local(2024, 6, 10, 10), "E", "success"},
    };
    auto manager = makeManager();
    fill(*manager);
    for (const auto& c : cases) {
        // A copy with the same start stands for the window being replaced, so the manager has to
        // find it by content. Null means that nothing is replaced.
        const auto replaced =
            *c.replaced ? named_[c.replaced]->copy(named_[c.replaced]->startDate()) : nullptr;
        const auto result = manager->canImportWindow(window(c.start, c.end), replaced);
        EXPECT_EQ(nameOf(result), c.expected) << c.what;
    }
    // Asking must have no effect: no event is written and the history keeps its four windows.
    EXPECT_THAT(log_.events, IsEmpty());
    EXPECT_EQ(manager->previousWindows().size(), 4u);
}

// The batch import must leave what adding the windows one by one leaves: the same windows
// added, the same history in the same order, the same log and the one report.
class ImportWindowsTest : public WindowManagerHistoryTest {
  protected:
    // Windows are held as pointers, so comparing two outcomes compares the objects and their
    // order. An equal copy in place of the original counts as a difference.
    struct Outcome {
        std::vector<std::shared_ptr<Window>> added;
        std::vector<std::shared_ptr<Window>> history;
        std::vector<std::string> events;
    };

    // The model for the import. Each row is added in batch mode, which logs but sends no report,
    // and a later row is judged against the history that the earlier ones have already changed.
    Outcome oneByOne(const std::vector<std::shared_ptr<Window>>& history,
                     const std::vector<std::shared_ptr<Window>>& rows) {
        auto manager = managerWith(history);
        Outcome outcome;
        for (const auto& row : rows)
            if (manager->addWindow(row, true, clock_.now()).isSuccess())
                outcome.added.push_back(row);
        // The one report is sent by hand, and only if something was added. Its domain takes the
        // latest start among the added rows, which need not be the last row: for starts on March 4
        // and then March 1 it is March 4.
        if (!outcome.added.empty()) {
            Date latest = outcome.added.front()->startDate();
            for (const auto& row : outcome.added) latest = std::max(latest, row->startDate());
            manager->updateHandler(WindowManager::Domain::historicalData(latest), clock_.now());
        }
        return finish(*manager, std::move(outcome));
    }

    Outcome inABatch(const std::vector<std::shared_ptr<Window>>& history,
                     const std::vector<std::shared_ptr<Window>>& rows) {
        auto manager = managerWith(history);
        Outcome outcome;
        outcome.added = manager->importWindows(rows);
        return finish(*manager, std::move(outcome));
    }

    // Both runs use the same row objects, each on a manager of its own. They share one event log,
    // so each run empties it first and copies it into its outcome before the next begins.
    void expectSame(const std::vector<std::shared_ptr<Window>>& history,
                    const std::vector<std::shared_ptr<Window>>& rows) {
        const Outcome expected = oneByOne(history, rows);
        const Outcome actual = inABatch(history, rows);
        EXPECT_EQ(actual.added, expected.added);  // the same objects, in the same order
        EXPECT_EQ(actual.history, expected.history);
        EXPECT_EQ(actual.events, expected.events);
    }

  private:
    std::shared_ptr<WindowManager> managerWith(
        const std::vector<std::shared_ptr<Window>>& history) {
        log_.events.clear();
        auto manager = makeManager();
        WindowManagerTestPeer::setPreviousWindows(*manager, history);
        log_.events.clear();
        return manager;
    }
    Outcome finish(WindowManager& manager, Outcome outcome) {
        outcome.history = manager.previousWindows();
        outcome.events = log_.events;
        return outcome;
    }
};

TEST_F(ImportWindowsTest, AddsWhatAddingOneByOneAdds) {
    // Evening windows that run past midnight, a short morning one, an open one.
    const auto evening = [](int day) {
        return window(local(2024, 3, day, 20), local(2024, 3, day + 1, 1, 30));
    };
    // An evening window of March 1 runs to 01:30 on March 2, and the morning window of March 2
    // starts at 00:30, so the two overlap by an hour while starting on different days.
    const auto morning = [](int day) {
        return window(local(2024, 3, day, 0, 30), local(2024, 3, day, 6));
    };
    const auto a = evening(1);
    const auto b = morning(2);  // starts before a ends
    const auto c = window(local(2024, 3, 2, 9), local(2024, 3, 2, 12));
    // On the same day as c with six hours between them, so only the rule of one window a day can
    // reject it.
    const auto lateOnC = window(local(2024, 3, 2, 18), local(2024, 3, 2, 23));
    const auto d = window(local(2024, 3, 3, 23), local(2024, 3, 4, 9, 30));  // into e's start
    const auto e = window(local(2024, 3, 4, 9), local(2024, 3, 4, 17));
    const auto open = window(local(2024, 3, 6, 22), std::nullopt);
    const auto afterOpen = morning(7);
    // Around the change to summer time in New York (March 10) and back (November 3).
    const auto spring = window(local(2024, 3, 9, 23), local(2024, 3, 10, 3, 30));
    const auto springMorning = window(local(2024, 3, 10, 3), local(2024, 3, 10, 8));
    const auto autumn = window(local(2024, 11, 2, 22), local(2024, 11, 3, 1, 30));
    // The hour from 01:00 to 02:00 comes twice in this night, and both autumn windows have an edge
    // inside it.
    const auto autumnMorning = window(local(2024, 11, 3, 1, 15), local(2024, 11, 3, 5));
    const auto sameStartAsC = window(local(2024, 3, 2, 9), local(2024, 3, 2, 10));
    const auto copyOfA = a->copy(a->startDate());

    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Window>> history;
        std::vector<std::shared_ptr<Window>> rows;
    };
    // The order of the rows decides which window stays. In the overlap with a later row, e comes
    // first, and d, which runs to 09:30, is refused because e starts at 09:00; likewise a shuts
    // out b. Other cases repeat an object, use an equal copy, or begin with a history that already
    // holds two windows of one day.
    const std::vector<Case> cases = {
        {"into an empty history", {}, {a, c, e, open}},
        {"duplicates", {a}, {a, copyOfA, c, c}},
        {"same day", {}, {c, lateOnC, b}},
        {"overlapping across midnight", {a}, {b, c, d, e}},
        {"overlap with a later row", {}, {e, d, a, b}},
        {"unsorted rows", {}, {e, a, open, c, afterOpen, d, lateOnC}},
        {"after an open window", {open}, {afterOpen, evening(5)}},
        {"summer time", {}, {spring, springMorning, autumn, autumnMorning}},
        // Stored out of order, a day's first window in the list is its later one until the
        // first addition sorts the list.
        {"unsorted history, nothing added", {lateOnC, evening(2), c}, {morning(3), c}},
        {"unsorted history, sorted by an addition",
         {window(local(2024, 3, 2, 19), local(2024, 3, 3, 2)), c},
         {morning(3), evening(8), morning(3)}},
        {"equal starts",
         {c, sameStartAsC},
         {sameStartAsC, window(local(2024, 3, 1, 9), local(2024, 3, 1, 11))}},
        {"two windows of a day in the history",
         {c, lateOnC, e},
         {window(local(2024, 3, 3, 0, 30), local(2024, 3, 3, 2)), evening(2)}},
        {"no rows", {a, c}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSame(c.history, c.rows);
    }
}

// Many random histories and rows, where faults in the order of equal or near starts show.
TEST_F(ImportWindowsTest, AgreesWithOneByOneOnRandomWindows) {
    // The seed is fixed and the numbers are reduced with the remainder operator, not a library
    // distribution, so each run draws the same windows and a failing round can be repeated.
    std::mt19937 random(20250105);
    const Date first = local(2024, 3, 1);
    const auto randomWindow = [&] {
        // Starts lie on quarter hours: 96 a day for 20 days gives steps 0 to 1919 of 900 seconds.
        // So coarse a grid makes equal starts and touching edges likely.
        const Date start =
            first.addingTimeInterval(static_cast<double>(random() % (20 * 96)) * 900);
        if (random() % 8 == 0) return window(start, std::nullopt);
        // The length is 0 to 79 quarter hours, so from nothing up to 19 hours 45 minutes.
        return window(start, start.addingTimeInterval(static_cast<double>(random() % 80) * 900));
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::shared_ptr<Window>> history;
        for (int i = static_cast<int>(random() % 8); i > 0; --i) history.push_back(randomWindow());
        // Even rounds start from a sorted history and odd ones from the order drawn. The stable
        // sort leaves windows with equal starts in the order in which they were drawn.
        if (round % 2 == 0)
            std::stable_sort(history.begin(), history.end(), [](const auto& lhs, const auto& rhs) {
                return lhs->startDate() < rhs->startDate();
            });
        std::vector<std::shared_ptr<Window>> rows;
        for (int i = static_cast<int>(random() % 30); i > 0; --i) {
            // About one row in five repeats an earlier row as the same object. The check for an
            // empty list comes before the remainder by its size, which would otherwise divide by
            // zero.
            rows.push_back(random() % 5 == 0 && !rows.empty() ? rows[random() % rows.size()]
                                                              : randomWindow());
        }
        SCOPED_TRACE(round);
        expectSame(history, rows);
        // Ends at the first failing round, whose number the trace shows; later rounds would only
        // add output.
        if (HasFailure()) break;
    }
}

TEST_F(WindowManagerHistoryTest, ConflictingAddChangesNothingInOrOutOfBatch) {
    auto manager = makeManager();
    fill(*manager);
    const auto schedule = std::make_shared<StuckSchedule>(timed(local(2024, 6, 20, 12), 4));
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    // Installing the schedule may already have told it of the history, and only what the adds tell
    // it is wanted here.
    schedule->previousWindowsTold.clear();
    log_.events.clear();
    for (const bool batch : {true, false}) {
        // 09:00 to 10:00 on June 4 lies after B's end at 05:00 but on B's day. One manager serves
        // both modes, so the second refusal also relies on the first having left the history as it
        // was.
        const auto result = manager->addWindow(window(local(2024, 6, 4, 9), local(2024, 6, 4, 10)),
                                               batch, clock_.now());
        EXPECT_EQ(nameOf(result), "B");
        EXPECT_EQ(result.description(),
                  "failure(dueToConflictWith: " + named_["B"]->description() + ")");
    }
    EXPECT_THAT(log_.events, IsEmpty());
    EXPECT_THAT(schedule->previousWindowsTold, IsEmpty());
    EXPECT_EQ(manager->previousWindows().size(), 4u);
}

TEST_F(WindowManagerHistoryTest, AddKeepsOrderAndTellsTheScheduleOnlyOfTheNewest) {
    auto manager = makeManager();
    const auto schedule = std::make_shared<StuckSchedule>(timed(local(2024, 6, 20, 12), 4));
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    log_.events.clear();
    const Date r = utc(2024, 6, 1, 15);  // not the clock's now: addition reports with now

    // The additions come in the order June 5, 3 and 4, so the manager has to insert before windows
    // it already holds.
    const auto newest = window(local(2024, 6, 5, 8), local(2024, 6, 5, 12));
    const auto older = window(local(2024, 6, 3, 8), local(2024, 6, 3, 12));
    EXPECT_TRUE(manager->addWindow(newest, false, r).isSuccess());
    EXPECT_THAT(schedule->previousWindowsTold, ElementsAre(newest));
    // June 3 lies before the newest window, so the schedule hears nothing, although the addition
    // is still logged and reported.
    EXPECT_TRUE(manager->addWindow(older, false, r).isSuccess());
    EXPECT_THAT(schedule->previousWindowsTold, ElementsAre(newest));
    EXPECT_TRUE(manager->addWindow(window(local(2024, 6, 4, 8), local(2024, 6, 4, 9)), true, r)
                    .isSuccess());

    EXPECT_THAT(starts(manager->previousWindows()),
                ElementsAre(iso(local(2024, 6, 3, 8)), iso(local(2024, 6, 4, 8)),
                            iso(local(2024, 6, 5, 8))));
    const std::string now = iso(clock_.now());
    EXPECT_THAT(log_.events,
                ElementsAre("log Added historical eating window: " + newest->description(),
                            "update historicalData(" + iso(newest->startDate()) + ") " + now,
                            "log Added historical eating window: " + older->description(),
                            "update historicalData(" + iso(older->startDate()) + ") " + now,
                            "log Added historical eating window: " +
                                manager->previousWindows()[1]->description()));
}

TEST_F(WindowManagerHistoryTest, AddingTheNewestRecalculatesAPlanSchedule) {
    auto manager = makeManager();
    // The plan's window for June 1 is 12:00 to 20:00. The one added below, 06:00 to 07:00, does
    // not overlap it but takes up the day, so the plan has to move on to June 2.
    const auto plan = std::make_shared<FastingPlanWindowSchedule>(timed(local(2020, 1, 1, 12), 8),
                                                                  local(2020, 1, 1));
    WindowManagerTestPeer::setSchedule(*manager, plan);
    // An upcoming window of the plan today; the history's newest window is on the same day.
    manager->updateActiveWindow(plan->nextEatingWindow(local(2024, 6, 1, 9)));
    log_.events.clear();

    manager->addWindow(window(local(2024, 6, 1, 6), local(2024, 6, 1, 7)), false,
                       local(2024, 6, 1, 9));
    // Cleared (it has not started), then the plan's next window on a day without history.
    ASSERT_NE(manager->currentWindow(), nullptr);
    EXPECT_EQ(manager->currentWindow()->startDate(), local(2024, 6, 2, 12));
}

TEST_F(WindowManagerHistoryTest, DeleteInAndOutOfBatch) {
    auto manager = makeManager();
    fill(*manager);
    const auto delegate = std::make_shared<RecordingNotesDelegate>();
    manager->setNotesDelegate(delegate);
    const auto schedule = std::make_shared<StuckSchedule>(timed(local(2024, 6, 20, 12), 4));
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    schedule->previousWindowsTold.clear();
    log_.events.clear();
    const Date r = utc(2024, 6, 1, 15);

    // An equal copy finds the stored window; batch mode still tells the delegate and logs.
    manager->deleteWindow(named_["B"]->copy(named_["B"]->startDate()), true, r);
    // The report to the update handler is what batch mode leaves out: the log line stands alone
    // here, while the same call out of a batch adds an update dated r.
    EXPECT_THAT(log_.events,
                ElementsAre("log Deleted historical window: " + named_["B"]->description()));
    EXPECT_THAT(schedule->previousWindowsTold, IsEmpty());
    ASSERT_EQ(delegate->deleted.size(), 1u);
    log_.events.clear();

    manager->deleteWindow(named_["D"], false, r);
    EXPECT_THAT(
        log_.events,
        ElementsAre("log Deleted historical window: " + named_["D"]->description(),
                    "update historicalData(" + iso(named_["D"]->startDate()) + ") " + iso(r)));
    // With D gone, C is the newest window left, and the schedule is told of C and not of the
    // deleted window.
    EXPECT_THAT(schedule->previousWindowsTold, ElementsAre(named_["C"]));
    EXPECT_THAT(starts(manager->previousWindows()),
                ElementsAre(iso(named_["A"]->startDate()), iso(named_["C"]->startDate())));
    log_.events.clear();

    // Unknown, already deleted and null windows: nothing at all.
    manager->deleteWindow(named_["D"], false, r);
    // E is the current window and not in the history, so it counts as unknown here.
    manager->deleteWindow(named_["E"], false, r);
    manager->deleteWindow(nullptr, false, r);
    EXPECT_THAT(log_.events, IsEmpty());
    EXPECT_EQ(delegate->deleted.size(), 2u);

    manager->deleteWindow(named_["A"], false, r);
    manager->deleteWindow(named_["C"], false, r);
    // Deleting C empties the history, and the schedule is told so by a null window.
    EXPECT_EQ(schedule->previousWindowsTold.back(), nullptr);
}

TEST_F(WindowManagerHistoryTest, DeletingByAReferenceIntoTheHistoryTellsOfThatWindow) {
    auto manager = makeManager();
    fill(*manager);
    const auto delegate = std::make_shared<RecordingNotesDelegate>();
    manager->setNotesDelegate(delegate);
    // The argument can refer to the very element being erased. After the erase that place holds B,
    // so a manager that read it only then would tell the delegate of the wrong window.
    manager->deleteWindow(manager->previousWindows()[0], false, clock_.now());
    ASSERT_EQ(delegate->deleted.size(), 1u);
    EXPECT_EQ(delegate->deleted[0], named_["A"]);
    EXPECT_EQ(log_.events[0], "log Deleted historical window: " + named_["A"]->description());
}

TEST_F(WindowManagerHistoryTest, ReopenOnlyBeforeTheWindowEnds) {
    struct Case {
        const char* what;
        std::optional<double> hours;  // none: an open window
        double secondsAfterStart;
        bool reopened;
    };
    // A window can be reopened up to its end, but not at the end itself: with 6 hours, 21599
    // seconds after the start works and 21600 does not. An open window has no end to compare with,
    // so 20 hours from its start, 72000 seconds, serve as the limit.
    const Case cases[] = {
        {"a second before its end", 6, 6 * 3600 - 1, true},
        {"at its end", 6, 6 * 3600, false},
        {"open, a second before 20 hours", std::nullopt, 72000 - 1, true},
        {"open, at 20 hours", std::nullopt, 72000, false},
    };
    for (const auto& c : cases) {
        auto manager = makeManager();
        // Lies on the day before the clock's date and has odd seconds, so a start moved to today
        // or cut to the minute would show.
        const Date start = local(2024, 5, 31, 14, 15, 42);
        const auto history =
            window(start, c.hours ? std::optional(start.addingTimeInterval(*c.hours * 3600))
                                  : std::nullopt);
        withNote(history, "lunch");
        WindowManagerTestPeer::setPreviousWindows(*manager, {history});
        log_.events.clear();

        manager->reopenWindow(history, start.addingTimeInterval(c.secondsAfterStart));
        if (!c.reopened) {
            EXPECT_THAT(log_.events, IsEmpty()) << c.what;
            EXPECT_EQ(manager->previousWindows().size(), 1u) << c.what;
            continue;
        }
        // Reopening moves the window: it leaves the history when it becomes current, so it is not
        // counted twice.
        EXPECT_THAT(manager->previousWindows(), IsEmpty()) << c.what;
        const auto current = manager->currentWindow();
        ASSERT_NE(current, nullptr) << c.what;
        EXPECT_EQ(current->startDate(), start) << c.what;  // seconds kept, on its own day
        EXPECT_EQ(current->endDate(), history->endDate()) << c.what;
        EXPECT_EQ(current->noteText(), "lunch") << c.what;
        EXPECT_EQ(current->noteId(), "id-lunch") << c.what;
        log_.events.clear();
    }
}

TEST_F(WindowManagerHistoryTest, ReopenedWindowHasItsNotesAtTheFirstReport) {
    auto manager = makeManager();
    const Date start = local(2024, 5, 31, 20);
    const auto history = withNote(window(start, start.addingTimeInterval(8 * 3600)), "dinner");
    WindowManagerTestPeer::setPreviousWindows(*manager, {history});
    std::vector<std::optional<std::string>> notesAtReport;
    // Replaces the recording handler and samples the notes at the moment of each report, so notes
    // attached only after the first report would show as missing.
    manager->updateHandler = [&](const WindowManager::Domain&, Date) {
        notesAtReport.push_back(manager->currentWindow() ? manager->currentWindow()->noteText()
                                                         : std::nullopt);
    };
    std::vector<std::string> planned;
    // Declared after the vector it writes to, so it is destroyed before that vector.
    ScopedRecordingPlanner planner(planned);

    manager->reopenWindow(history, start.addingTimeInterval(3600));
    ASSERT_FALSE(notesAtReport.empty());
    EXPECT_EQ(notesAtReport.front(), "dinner");
    EXPECT_THAT(planned, ElementsAre("cancel all", "plan " + iso(start)));
}

TEST_F(WindowManagerHistoryTest, EditedWindowIsReportedAndPlanned) {
    auto manager = makeManager();
    fill(*manager);
    const auto schedule = std::make_shared<StuckSchedule>(timed(local(2024, 6, 20, 12), 4));
    WindowManagerTestPeer::setSchedule(*manager, schedule);
    schedule->previousWindowsTold.clear();
    log_.events.clear();
    std::vector<std::string> planned;
    ScopedRecordingPlanner planner(planned);
    const Date r = utc(2024, 6, 1, 15);

    manager->eatingWindowUpdated(named_["B"], r);
    manager->eatingWindowUpdated(named_["D"], r);
    EXPECT_THAT(
        log_.events,
        ElementsAre("update historicalData(" + iso(named_["B"]->startDate()) + ") " + iso(r),
                    "update historicalData(" + iso(named_["D"]->startDate()) + ") " + iso(r)));
    EXPECT_THAT(planned, ElementsAre("plan " + iso(named_["B"]->startDate()),
                                     "plan " + iso(named_["D"]->startDate())));
    // D is the newest window of the history, so its edit reaches the schedule. The edit of B is
    // reported and planned, but the schedule does not hear of it.
    EXPECT_THAT(schedule->previousWindowsTold, ElementsAre(named_["D"]));
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

using namespace manager_testing;

// One window a day with the current window too: an added window takes the day of an upcoming
// one, which moves on to the schedule's next free day; a current window that has begun keeps
// its day and the add is the conflict. In and out of a batch. The clock reads June 1 08:00.
TEST_F(WindowManagerTest, AnAddedWindowAndTheCurrentWindowOfItsDay) {
    struct Case {
        bool batch;
        Date referenceDate;
        bool added;
        const char* currentAfter;
    };
    // 12:00 in New York is 16:00 UTC in summer. At 08:00 the current window is still upcoming and
    // gives way to June 2. At 13:00 it has begun, and a reference date of exactly 12:00, its
    // start, already counts as begun.
    const Case cases[] = {
        {false, local(2024, 6, 1, 8), true, "2024-06-02T16:00:00Z"},
        {true, local(2024, 6, 1, 8), true, "2024-06-02T16:00:00Z"},
        {false, local(2024, 6, 1, 13), false, "2024-06-01T16:00:00Z"},
        {true, local(2024, 6, 1, 12), false, "2024-06-01T16:00:00Z"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.batch ? "batch " : "") + iso(c.referenceDate);
        auto manager = makeManager();
        WindowManagerTestPeer::setSchedule(*manager, daily(12, 0, 8));
        manager->updateCurrentWindowToNextConflictFreeWindowInSchedule(local(2024, 6, 1, 7));
        ASSERT_EQ(iso(manager->currentWindow()->startDate()), "2024-06-01T16:00:00Z");
        // Held here so that the conflict can be compared with this object, whatever the manager
        // does with its current window during the add.
        const auto current = manager->currentWindow();
        // 06:00 to 07:00 is clear of the current window's 12:00 to 20:00, so the shared day alone
        // sets the two against each other.
        const auto added = window(local(2024, 6, 1, 6), local(2024, 6, 1, 7));
        const auto result = manager->addWindow(added, c.batch, c.referenceDate);
        EXPECT_EQ(result.isSuccess(), c.added) << what;
        if (!c.added) {
            EXPECT_EQ(result.conflictingWindow(), current) << what;
        }
        // A refused window must not reach the history, in or out of a batch.
        EXPECT_EQ(manager->previousWindows().size(), c.added ? 1u : 0u) << what;
        ASSERT_NE(manager->currentWindow(), nullptr) << what;
        EXPECT_EQ(iso(manager->currentWindow()->startDate()), c.currentAfter) << what;
    }
}

}  // namespace
}  // namespace ostrel
