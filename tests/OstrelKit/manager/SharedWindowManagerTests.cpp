/*
 * Checks how the one shared window manager is loaded, saved and replaced. Loading tries the shared
 * defaults, as JSON or an old archive, then an archive in the standard defaults; bytes that no
 * form reads are backed up before a save may replace them. Changes are reported through the
 * manager's updateHandler, which saves and, depending on the domain, replans notifications and
 * calls the remote-update hook. A save that finds another process's bytes is refused and reloads
 * instead. The fixture puts recorders in place of the scheduler and the hook, and tests write to
 * the defaults directly to play another writer.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../schedules/LegacyArchiveTestSupport.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "OstrelKit/manager/WindowManagerTestSupport.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ThreadState.h"

namespace ostrel {
namespace {

using namespace manager_testing;
using legacy_archive_testing::archiveWindow;
using legacy_archive_testing::Ref;
using legacy_archive_testing::TestArchive;
using ::testing::ElementsAre;
using Domain = WindowManager::Domain;

constexpr const char* kKey = WindowManager::kWindowManagerKey;

// Reads the raw bytes, past any manager in memory, so a test sees what another process would load.
std::optional<platform::Data> stored(const std::string& key = kKey) {
    return sharedUserDefaults()->data(key);
}
// Writes behind the shared manager's back, which is how tests set a starting state or act as
// another process.
void store(const platform::Data& bytes, const std::string& key = kKey) {
    sharedUserDefaults()->set(platform::PropertyListValue(bytes), key);
}
platform::Data bytesOf(const std::string& text) { return platform::Data::fromString(text); }

// An old archive of a manager with one history window.
platform::Data archivedManager(const std::string& className = "OstrelKit.WindowManager") {
    // The class name varies because it carries a module name, and more than one is accepted. The
    // window runs from 30 May 16:00 to 31 May 00:00 UTC.
    TestArchive archive;
    const Ref window = archiveWindow(archive, "OstrelKit.Window",
                                     {utc(2024, 5, 30, 16).timeIntervalSinceReferenceDate(),
                                      utc(2024, 5, 31).timeIntervalSinceReferenceDate(),
                                      std::nullopt, std::nullopt, std::nullopt});
    const Ref history = archive.array({window});
    return archive.finish(
        archive.object(className, {{"previousWindows", TestArchive::uid(history)}}));
}

// An old archive whose schedule is a fasting-goal schedule, which no archive can hold.
platform::Data archivedManagerWithGoal() {
    TestArchive archive;
    const Ref goal = archive.object("OstrelKit.FastingGoalSchedule",
                                    {{"targetFastingDuration", plist_new_real(57600)}});
    return archive.finish(
        archive.object("OstrelKit.WindowManager", {{"schedule", TestArchive::uid(goal)}}));
}

// Starts each test without a shared manager, so the first shared() loads from the defaults.
// Scheduler and hook are static and would outlast the test, so the destructor takes the recorders
// out again while the members they capture still exist.
class SharedWindowManagerTest : public WindowManagerTest {
  protected:
    SharedWindowManagerTest() {
        WindowManager::setShared(nullptr);
        installedScheduler_ = WindowManager::localNotificationScheduler();
        WindowManager::setLocalNotificationScheduler([this](WindowManager& manager, Date date) {
            std::lock_guard lock(mutex_);
            plans_.emplace_back(&manager, date);
        });
        WindowManager::setSharedWindowManagerUpdatedByRemoteSource([this] { ++remoteCalls_; });
    }
    ~SharedWindowManagerTest() override {
        WindowManager::setLocalNotificationScheduler(installedScheduler_);
        WindowManager::setSharedWindowManagerUpdatedByRemoteSource(nullptr);
        WindowManager::setShared(nullptr);
    }

    // Adds a history window starting at the date to the shared manager and reports it.
    void addHistoryWindow(Date start) {
        // Asks for shared() on each call, so after a reload the window lands in the new manager.
        // The peer's setter saves nothing by itself; the updateHandler call does.
        auto manager = WindowManager::shared();
        auto history = manager->previousWindows();
        history.push_back(timed(start, 8));
        WindowManagerTestPeer::setPreviousWindows(*manager, std::move(history));
        manager->updateHandler(Domain::historicalData(start), start);
    }

    WindowManager::LocalNotificationScheduler installedScheduler_;
    std::mutex mutex_;
    std::vector<std::pair<WindowManager*, Date>> plans_;
    std::atomic<int> remoteCalls_{0};
    CapturedSystemLog systemLog_;
};

TEST_F(SharedWindowManagerTest, NothingStoredGivesAnEmptyManagerAndWritesNothingUntilAChange) {
    const auto manager = WindowManager::shared();
    EXPECT_EQ(WindowManager::shared(), manager);
    EXPECT_TRUE(manager->isEmpty());
    EXPECT_EQ(manager->dateCreated(), clock_.now());
    EXPECT_FALSE(stored());
    EXPECT_TRUE(plans_.empty());

    manager->updateActiveWindow(timed(utc(2024, 6, 2, 16), 8));
    manager->updateActiveWindow(nullptr);
    manager->loggingHandler("plain %s text");
    EXPECT_TRUE(
        systemLog_.contains("\u2139\uFE0F \u2728 WindowManager.shared.currentWindow = Window on"));
    EXPECT_TRUE(
        systemLog_.contains("\u2139\uFE0F \u2728 WindowManager.shared.currentWindow = nil"));
    EXPECT_TRUE(systemLog_.contains("\u2139\uFE0F plain %s text"));

    addHistoryWindow(utc(2024, 5, 30, 16));
    EXPECT_EQ(stored(), manager->data());
    // Seconds since 2001-01-01 00:00 UTC: 8552 days and 12 hours, which is 2024-06-01 12:00 UTC.
    // So the stamp is not the date passed to updateHandler, 30 May 16:00.
    EXPECT_EQ(stored(WindowManager::kLastModificationDateKey), bytesOf("[738936000]"));
}

TEST_F(SharedWindowManagerTest, TheSaveHandlerSavesReplansAndCallsTheHookByDomain) {
    struct Case {
        Domain domain;
        bool replans;
        bool hook;
    };
    // Only the forced update of the current window skips the replan. The hook is called for it and
    // for the two synchronisations, not for the first three domains.
    const Case cases[] = {
        {Domain::historicalData(utc(2024, 5, 1)), true, false},
        {Domain::eatingWindowSchedule(), true, false},
        {Domain::scheduleRevalidated(), true, false},
        {Domain::forceCurrentWindowUpdate(), false, true},
        {Domain::synchronizedWithServer(), true, true},
        {Domain::synchronizedWithConnectedDevice(), true, true},
    };
    int day = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(domainName(c.domain));
        plans_.clear();
        remoteCalls_ = 0;
        auto manager = WindowManager::shared();
        // A new window each round (1 July, 2 July and so on) changes the manager's bytes, so the
        // stored data can match them only if this round saved.
        manager->updateActiveWindow(timed(utc(2024, 7, day++, 16), 8));
        const Date date = utc(2024, 6, 1, 13);
        manager->updateHandler(c.domain, date);
        EXPECT_EQ(stored(), manager->data());
        if (c.replans) {
            ASSERT_EQ(plans_.size(), 1u);
            EXPECT_EQ(plans_[0].first, manager.get());
            EXPECT_EQ(plans_[0].second, date);
        } else {
            EXPECT_TRUE(plans_.empty());
        }
        EXPECT_EQ(remoteCalls_, c.hook ? 1 : 0);
    }
}

// Planning from the oldest form asks for the shared manager: it must exist by then.
TEST_F(SharedWindowManagerTest, TheOldestFormIsPlannedOnceSharedExists) {
    // JSON that is cut off makes loading fall through to the archive in the standard defaults,
    // under the same key.
    store(bytesOf("{\"previousWindows\":"));
    platform::UserDefaults::standard()->set(platform::PropertyListValue(archivedManager()), kKey);
    std::shared_ptr<WindowManager> seenByPlanner;
    // Asks for the shared manager while planning. Were the plan made during loading, that manager
    // would not be there yet for this call to return.
    WindowManager::setLocalNotificationScheduler([&](WindowManager& manager, Date date) {
        seenByPlanner = WindowManager::shared();
        plans_.emplace_back(&manager, date);
    });

    const auto manager = WindowManager::shared();
    EXPECT_THAT(starts(manager->previousWindows()), ElementsAre("2024-05-30T16:00:00Z"));
    ASSERT_EQ(plans_.size(), 1u);
    EXPECT_EQ(plans_[0].first, manager.get());
    EXPECT_EQ(plans_[0].second, clock_.now());
    EXPECT_EQ(seenByPlanner, manager);

    // The unreadable JSON was kept before anything could replace it; the next change stores JSON.
    EXPECT_EQ(stored(WindowManager::kUnreadableBackupKey), bytesOf("{\"previousWindows\":"));
    addHistoryWindow(utc(2024, 5, 31, 16));
    EXPECT_EQ(stored(), manager->data());
    // The archived window and the added one: the stored JSON now wins over the archive, which
    // still lies in the standard defaults with only one window.
    WindowManager::setShared(nullptr);
    EXPECT_EQ(WindowManager::shared()->previousWindows().size(), 2u);
}

TEST_F(SharedWindowManagerTest, TheGroupsArchiveIsReadAndNotPlanned) {
    // Unlike the oldest form, an archive in the shared defaults causes no replan. It is readable,
    // so it leaves no backup, and the next change replaces it with JSON.
    store(archivedManager("OstrelKit_iOS.WindowManager"));
    const auto manager = WindowManager::shared();
    EXPECT_EQ(manager->previousWindows().size(), 1u);
    EXPECT_TRUE(plans_.empty());
    EXPECT_FALSE(stored(WindowManager::kUnreadableBackupKey));
    addHistoryWindow(utc(2024, 5, 31, 16));
    EXPECT_EQ(stored(), manager->data());
}

TEST_F(SharedWindowManagerTest, UnreadableStoredBytesAreKeptByteForByte) {
    struct Case {
        const char* name;
        platform::Data bytes;
    };
    // The explicit length keeps the leading zero byte; built from the literal alone, the string
    // would end there and be empty.
    std::string binary("\x00\xff{\"dateCreated\":", 16);
    // The cases fail at different depths: no JSON at all, a number where a window belongs, a bad
    // schedule date beside a well-formed history, and an archive whose schedule cannot be
    // restored. The bytes are backed up whole even where part of them could be read.
    const Case cases[] = {
        {"not JSON", bytesOf(binary)},
        {"a wrong kind", bytesOf(R"({"dateCreated":"2024-06-01T12:00:00Z","currentWindow":7})")},
        {"an unreadable schedule",
         bytesOf(
             R"({"schedule":{"startDate":"x"},"previousWindows":[{"startDate":"2024-05-30T16:00:00Z"}]})")},
        {"an old archive holding a fasting-goal schedule", archivedManagerWithGoal()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh defaults for each case, with the log cleared below; otherwise the previous case's
        // backup would fill the first slot and its log line would satisfy the check.
        platform::testing::ScopedDataHome home;
        Setting::resetForTesting();
        WindowManager::setShared(nullptr);
        systemLog_.lines.clear();
        store(c.bytes);

        auto manager = WindowManager::shared();
        EXPECT_EQ(manager->schedule(), nullptr);
        EXPECT_EQ(stored(WindowManager::kUnreadableBackupKey), c.bytes);
        EXPECT_TRUE(systemLog_.contains("\U0001F6D1 [CRITICAL ISSUE] The stored window manager"));
        addHistoryWindow(utc(2024, 6, 1, 16));
        EXPECT_EQ(stored(), manager->data());
        EXPECT_EQ(stored(WindowManager::kUnreadableBackupKey), c.bytes);

        // Another unreadable form later takes the next slot; the first stays.
        store(bytesOf("[]"));
        WindowManager::reloadSharedWindowManager();
        EXPECT_EQ(stored(WindowManager::kUnreadableBackupKey), c.bytes);
        EXPECT_EQ(stored(std::string(WindowManager::kUnreadableBackupKey) + ".2"), bytesOf("[]"));
    }
}

TEST_F(SharedWindowManagerTest, BytesThatCannotBeBackedUpAreNeverSavedOver) {
    // Fills each backup slot with other bytes. The first slot is the bare key and later ones count
    // from 2, so slot 1 ends in .2 and slot 2 in .3.
    for (int slot = 0; slot < WindowManager::kUnreadableBackupSlots; ++slot) {
        std::string key = WindowManager::kUnreadableBackupKey;
        if (slot > 0) key += "." + std::to_string(slot + 1);
        store(bytesOf("other " + std::to_string(slot)), key);
    }
    store(bytesOf("{broken"));
    auto manager = WindowManager::shared();
    // The handler meets the same refusal as the explicit save below. With no slot left, the stored
    // bytes are the only copy and must stay.
    addHistoryWindow(utc(2024, 6, 1, 16));
    EXPECT_FALSE(WindowManager::saveSharedWindowManager());
    EXPECT_EQ(stored(), bytesOf("{broken"));
    EXPECT_TRUE(systemLog_.contains("could not be backed up"));
}

TEST_F(SharedWindowManagerTest, ReadOnlyChangesNothing) {
    // An ended current window of an exhausted single schedule: revalidation archives the
    // window and removes the schedule (which, writable, clears the plan settings).
    auto source = std::make_shared<WindowManager>(utc(2024, 5, 1));
    // Lasts 8 hours from 31 May 16:00, so until midnight. It is both the schedule's only window
    // and the current one, which gives revalidation something to change in each.
    const auto ended = timed(utc(2024, 5, 31, 16), 8);
    WindowManagerTestPeer::setSchedule(*source, std::make_shared<SingleWindowSchedule>(ended));
    WindowManagerTestPeer::storeCurrentWindow(*source, ended);
    store(source->data());
    Setting::activeFastingPlanStartDate().update(utc(2024, 5, 1));
    // A fall-back would find this archive; it must be neither used nor planned while the shared
    // defaults can be read.
    platform::UserDefaults::standard()->set(platform::PropertyListValue(archivedManager()), kKey);

    const auto first = WindowManager::sharedReadOnly();
    const auto second = WindowManager::sharedReadOnly();
    // Each call makes a manager of its own, revalidated in memory only: the schedule is gone and
    // the ended window is history, while the stored bytes and the plan setting stay as they were.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->schedule(), nullptr);
    EXPECT_THAT(starts(first->previousWindows()), ElementsAre("2024-05-31T16:00:00Z"));
    EXPECT_FALSE(first->updateHandler);
    EXPECT_EQ(stored(), source->data());
    EXPECT_EQ(Setting::activeFastingPlanStartDate().value(), utc(2024, 5, 1));
    EXPECT_TRUE(plans_.empty());

    // Nor the oldest form, nor bytes no form reads: nothing planned, nothing backed up.
    store(bytesOf("{broken"));
    // Now the archive is the only readable form and gives its one window. The broken bytes need no
    // backup, since a read-only load does not replace them.
    const auto fromArchive = WindowManager::sharedReadOnly();
    EXPECT_EQ(fromArchive->previousWindows().size(), 1u);
    EXPECT_TRUE(plans_.empty());
    EXPECT_FALSE(stored(WindowManager::kUnreadableBackupKey));
    EXPECT_EQ(stored(), bytesOf("{broken"));
}

TEST_F(SharedWindowManagerTest, AfterAReloadTheOldManagerSavesTheNewOne) {
    const auto before = WindowManager::shared();
    auto other = std::make_shared<WindowManager>(utc(2024, 1, 1));
    WindowManagerTestPeer::setPreviousWindows(*other, {timed(utc(2024, 5, 1, 16), 8)});
    store(other->data());
    WindowManager::reloadSharedWindowManager();
    const auto after = WindowManager::shared();
    ASSERT_NE(after, before);
    EXPECT_TRUE(after->isEqual(*other));

    // Makes the old manager differ from the new one, so the stored bytes show which of the two its
    // handler saved.
    before->updateActiveWindow(timed(utc(2024, 7, 1, 16), 8));
    before->updateHandler(Domain::eatingWindowSchedule(), utc(2024, 6, 1));
    EXPECT_EQ(stored(), after->data());
    ASSERT_EQ(plans_.size(), 1u);
    EXPECT_EQ(plans_[0].first, after.get());
}

TEST_F(SharedWindowManagerTest, ASaveOverAnotherProcessesSaveReloadsAndTells) {
    const auto mine = WindowManager::shared();
    addHistoryWindow(utc(2024, 5, 1, 16));
    // Another process saves its own state since.
    auto theirs = std::make_shared<WindowManager>(mine->dateCreated());
    WindowManagerTestPeer::setPreviousWindows(*theirs, {timed(utc(2024, 5, 2, 16), 8)});
    store(theirs->data());

    remoteCalls_ = 0;
    WindowManagerTestPeer::setPreviousWindows(*mine, {});
    // False means that nothing was written: the other state stays and becomes the shared manager,
    // and the hook is called once so that the change can be redone. The change made to the old
    // manager is not carried over.
    EXPECT_FALSE(WindowManager::saveSharedWindowManager());
    EXPECT_EQ(stored(), theirs->data());
    EXPECT_EQ(remoteCalls_, 1);
    EXPECT_TRUE(WindowManager::shared()->isEqual(*theirs));
    // Redone on the reloaded manager, the change saves.
    addHistoryWindow(utc(2024, 5, 3, 16));
    EXPECT_THAT(starts(WindowManager::from(stored())->previousWindows()),
                ElementsAre("2024-05-02T16:00:00Z", "2024-05-03T16:00:00Z"));
}

// Two processes change and save one shared manager; each redoes its change when told that
// the other saved first. Neither change is lost.
TEST_F(SharedWindowManagerTest, TwoProcessesSavingKeepBothChanges) {
    store(WindowManager(utc(2024, 1, 1)).data());
    // The pipes form a start line: each child reports on ready once it has loaded, then waits on
    // go. Neither saves before both have loaded the same state, so the later save must meet the
    // other's bytes.
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    // Ends only through _exit, so a child neither returns into the fork loop nor runs the test
    // program's clean-up. 0 is success, 3 and 4 are pipe errors, 5 is a refused save without a
    // call of the hook, and 6 means that 50 attempts were not enough.
    auto child = [&](int day) {
        // Only after fork: the child opens its own databases.
        WindowManager::setShared(nullptr);
        WindowManager::setLocalNotificationScheduler(nullptr);
        bool toldOfOther = false;
        WindowManager::setSharedWindowManagerUpdatedByRemoteSource([&] { toldOfOther = true; });
        (void)WindowManager::shared();
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        if (read(go[0], &byte, 1) != 1) _exit(4);
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Fetched anew for each attempt: after a refused save this is the reloaded manager,
            // which lacks this child's window.
            auto manager = WindowManager::shared();
            auto history = manager->previousWindows();
            history.push_back(timed(utc(2024, 5, day, 16), 8));
            WindowManagerTestPeer::setPreviousWindows(*manager, std::move(history));
            toldOfOther = false;
            if (WindowManager::saveSharedWindowManager()) _exit(0);
            if (!toldOfOther) _exit(5);
        }
        _exit(6);
    };
    std::vector<pid_t> children;
    for (int day : {10, 20}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) child(day);
        children.push_back(pid);
    }
    char byte;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // One byte for each child, as a child reads exactly one.
    const char both[2] = {1, 1};
    ASSERT_EQ(write(go[1], both, 2), 2);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    const auto saved = WindowManager::from(stored());
    std::vector<std::string> days = starts(saved->previousWindows());
    // Which child saves first is open, and so is the order of the windows.
    std::sort(days.begin(), days.end());
    EXPECT_THAT(days, ElementsAre("2024-05-10T16:00:00Z", "2024-05-20T16:00:00Z"));
}

TEST_F(SharedWindowManagerTest, ANestedReplanRunsAfterTheOuterOne) {
    std::vector<std::string> events;
    int depth = 0;
    WindowManager::setLocalNotificationScheduler([&](WindowManager& manager, Date date) {
        ++depth;
        events.push_back("begin " + iso(date) + " depth " + std::to_string(depth));
        if (date == utc(2024, 6, 1)) {
            // Planning revalidated and reported twice: only the latest date is planned.
            manager.scheduleLocalNotifications(utc(2024, 6, 2));
            manager.scheduleLocalNotifications(utc(2024, 6, 3));
        }
        events.push_back("end " + iso(date));
        --depth;
    });
    auto manager = std::make_shared<WindowManager>(utc(2024, 1, 1));
    // Three requests give two plans: 1 June runs to its end, 2 June is replaced by 3 June while
    // waiting, and 3 June then runs at depth 1, not inside the first.
    manager->scheduleLocalNotifications(utc(2024, 6, 1));
    EXPECT_THAT(events,
                ElementsAre("begin 2024-06-01T00:00:00Z depth 1", "end 2024-06-01T00:00:00Z",
                            "begin 2024-06-03T00:00:00Z depth 1", "end 2024-06-03T00:00:00Z"));
}

// The first replan stays in the scheduler until the second caller waits its turn (or, were
// replans not kept apart, is in the scheduler beside it).
TEST_F(SharedWindowManagerTest, ReplansOnTwoThreadsNeverOverlap) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    // firstInside holds the second thread back until the first is in the scheduler; secondCalling
    // keeps the first there until the second has published its thread id and is about to call.
    std::latch firstInside(1);
    std::latch secondCalling(1);
    std::atomic<pid_t> second{0};
    std::atomic<bool> secondBlocked{false};
    WindowManager::setLocalNotificationScheduler([&](WindowManager&, Date date) {
        const int now = ++inside;
        most = std::max(most.load(), now);
        // Only the replan of 1 June waits here. The other passes straight through, so neither
        // latch is counted down twice.
        if (date == utc(2024, 6, 1)) {
            firstInside.count_down();
            secondCalling.wait();
            secondBlocked = platform::testing::waitUntilBlocked(second.load(),
                                                                [&] { return inside.load() > 1; });
        }
        --inside;
    });
    auto manager = std::make_shared<WindowManager>(utc(2024, 1, 1));
    std::thread first([&] { manager->scheduleLocalNotifications(utc(2024, 6, 1)); });
    std::thread other([&] {
        firstInside.wait();
        // Stored before secondCalling opens, because the first thread reads the id right after
        // that.
        second = platform::testing::currentThreadId();
        secondCalling.count_down();
        manager->scheduleLocalNotifications(utc(2024, 6, 2));
    });
    first.join();
    other.join();
    // A maximum of 1 could also come from a second thread that merely arrived late; secondBlocked
    // shows that it really had to wait.
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(secondBlocked);
}

TEST_F(SharedWindowManagerTest, SharedIsMadeOnceWhenThreadsRaceToIt) {
    store(archivedManager());
    std::vector<std::shared_ptr<WindowManager>> seen(6);
    // Releases all six threads when the last has arrived, so that their first calls of shared()
    // meet while no manager exists. Each writes to its own slot of the presized vector, which
    // needs no lock.
    std::latch start(static_cast<std::ptrdiff_t>(seen.size()));
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot, &start] {
            start.arrive_and_wait();
            slot = WindowManager::shared();
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& manager : seen) EXPECT_EQ(manager, seen[0]);
}

TEST_F(SharedWindowManagerTest, SynchronisationEntryPointsDoNothing) {
    const auto manager = WindowManager::shared();
    bool resolverCalled = false;
    WindowManager::uploadSharedWindowManagerSnapshotToServer(true);
    WindowManager::uploadSharedWindowManagerSnapshotToServer(false);
    // The resolver is not called at all, so a caller must not wait for it.
    WindowManager::downloadLatestSnapshot([&] { resolverCalled = true; });
    EXPECT_FALSE(resolverCalled);
    EXPECT_FALSE(stored());
    EXPECT_EQ(WindowManager::shared(), manager);
}

}  // namespace
}  // namespace ostrel
