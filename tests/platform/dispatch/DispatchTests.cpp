/*
 * Exercises serial, global and main queues, delayed work, groups and run-once blocks with real
 * threads. Tests avoid relying on lucky timing: latches and gates hold work at a known point,
 * holdUntilCallerWaits keeps a queue busy until the test thread blocks, and eventually polls for
 * results that arrive in the background. Work captures locals by reference, so a test has to wait
 * for it before those locals go away. The main queue is shared by the tests and runs work only
 * when the main thread drains it. Misuse that ends the process is checked in child processes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchOnce.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testing/ThreadState.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Bounds the waits that should succeed long before it, so it costs time only when something fails.
constexpr auto kPatience = 10s;

// Waits for a background condition, failing the test instead of hanging.
template <class Predicate>
bool eventually(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // true without sleeping.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Leaves nothing behind on the main queue for the next test.
class DispatchTest : public ::testing::Test {
  protected:
    // The main queue is one object for the whole process. An item left on it would run during a
    // later test's drain, holding references to locals of a test that has ended.
    void TearDown() override { DispatchQueue::main()->drainAll(); }
};

TEST_F(DispatchTest, SerialQueueRunsOneItemAtATimeInSubmissionOrder) {
    auto queue = std::make_shared<DispatchQueue>("serial", DispatchQoS::utility);
    EXPECT_EQ(queue->label(), "serial");
    EXPECT_EQ(queue->qos(), DispatchQoS::utility);

    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<std::vector<int>> seen(kThreads);  // only touched from the queue
    // Counts the items currently between their first and last line. fetch_add returns the value
    // before the addition, so anything but 0 means that another item was still running.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Holds the submitters back until all eight exist, so that their calls to async really
    // compete.
    std::latch start(kThreads);
    std::vector<std::thread> submitters;
    for (int t = 0; t < kThreads; ++t) {
        // The index t is copied because the loop changes it while the threads run; the rest is
        // captured by reference and outlives the threads, which are joined below.
        submitters.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                queue->async([&, t, i] {
                    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                    seen[t].push_back(i);
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& thread : submitters) thread.join();
    // All 1600 items are queued once the threads are joined, so this empty one lands behind them.
    // After it returns, seen can be read here without a lock.
    queue->sync([] {});  // everything submitted before has run

    EXPECT_EQ(overlaps.load(), 0);
    // Order is defined only within one submitter: items of different threads may interleave in any
    // way, but each thread's own numbers must come out as 0 to 199.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

// Keeps a serial queue busy with one item until the calling thread waits (in sync, say) or
// until the returned flag is set, were it never to wait.
std::shared_ptr<std::atomic<bool>> holdUntilCallerWaits(DispatchQueue& queue,
                                                        std::function<void()> then = {}) {
    // Shared between the caller and the queued item, because the item may still look at the flag
    // after the calling function has moved on.
    auto returned = std::make_shared<std::atomic<bool>>(false);
    // The thread id is taken in the capture, which is evaluated on the calling thread; taken
    // inside the body it would name the thread that runs the item.
    queue.async([caller = testing::currentThreadId(), returned, then = std::move(then)] {
        testing::waitUntilBlocked(caller, [&] { return returned->load(); });
        if (then) then();
    });
    return returned;
}

TEST_F(DispatchTest, SyncWaitsForEarlierWorkReturnsItsResultAndRethrows) {
    auto queue = std::make_shared<DispatchQueue>("sync");
    std::atomic<bool> earlierRan{false};
    // The flag is set only after this thread has started to wait, so the 7 below proves that sync
    // let the earlier item finish. Overtaking it would give -1.
    auto returned = holdUntilCallerWaits(*queue, [&] { earlierRan = true; });
    EXPECT_EQ(queue->sync([&] { return earlierRan.load() ? 7 : -1; }), 7);
    *returned = true;

    // Busy or idle, the work runs on the caller's thread, and the queue is idle again
    // when sync returns: the next sync starts at once, here.
    const auto caller = std::this_thread::get_id();
    returned = holdUntilCallerWaits(*queue);
    EXPECT_EQ(queue->sync([] { return std::this_thread::get_id(); }), caller);
    *returned = true;
    EXPECT_EQ(queue->sync([] { return std::this_thread::get_id(); }), caller);

    EXPECT_THROW(queue->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // A busy queue still hands the failure back.
    returned = holdUntilCallerWaits(*queue);
    EXPECT_THROW(queue->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    *returned = true;
    // And the queue keeps working after both.
    EXPECT_EQ(queue->sync([] { return 1; }), 1);
}

TEST_F(DispatchTest, AsyncNeverRunsInsideTheCall) {
    auto queue = std::make_shared<DispatchQueue>("later");
    std::atomic<bool> ran{false};
    std::mutex gate;
    {
        // Holding the gate across the call keeps the item from setting ran, wherever it was
        // started. The check inside the block therefore cannot be upset by a fast worker, and
        // leaving the block lets the item go on.
        std::lock_guard hold(gate);
        queue->async([&] {
            std::lock_guard wait(gate);
            ran = true;
        });
        EXPECT_FALSE(ran.load());
    }
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST_F(DispatchTest, GlobalQueuesAreSharedPerQualityOfServiceAndConcurrent) {
    // Asking twice for one quality of service must give the same queue, and asking for another a
    // different one.
    EXPECT_EQ(DispatchQueue::global(DispatchQoS::userInitiated),
              DispatchQueue::global(DispatchQoS::userInitiated));
    EXPECT_NE(DispatchQueue::global(DispatchQoS::userInitiated),
              DispatchQueue::global(DispatchQoS::background));
    EXPECT_EQ(DispatchQueue::global()->qos(), DispatchQoS::default_);
    EXPECT_EQ(DispatchQueue::global(DispatchQoS::background)->qos(), DispatchQoS::background);

    // The first item can only finish when the second runs beside it.
    std::latch both(2);
    std::atomic<int> done{0};
    auto global = DispatchQueue::global(DispatchQoS::userInitiated);
    for (int i = 0; i < 2; ++i) {
        global->async([&] {
            both.arrive_and_wait();
            done.fetch_add(1);
        });
    }
    // Besides checking the result, this keeps the latch and the counter alive until both items
    // have used them.
    EXPECT_TRUE(eventually([&] { return done.load() == 2; }));
}

TEST_F(DispatchTest, BlockedWorkDoesNotStarveTheWorkItWaitsFor) {
    // Each waiter blocks a worker until the releaser, submitted last, runs.
    constexpr int kWaiters = 64;
    auto global = DispatchQueue::global();
    std::latch release(1);
    std::atomic<int> finished{0};
    for (int i = 0; i < kWaiters; ++i) {
        global->async([&] {
            release.wait();
            finished.fetch_add(1);
        });
    }
    global->async([&] { release.count_down(); });
    EXPECT_TRUE(eventually([&] { return finished.load() == kWaiters; }));
}

TEST_F(DispatchTest, MainQueueRunsOnlyWhenDrainedOnTheMainThread) {
    // The rest of the test drains the main queue from here, which is only meaningful if the test
    // itself runs on the main thread.
    ASSERT_TRUE(DispatchQueue::isMainThread());
    auto main = DispatchQueue::main();
    EXPECT_EQ(main, DispatchQueue::main());

    std::vector<int> order;
    // Joining the thread before order is read means that all three items are queued by then, so an
    // empty list shows that queueing alone runs nothing.
    std::thread([&] {
        EXPECT_FALSE(DispatchQueue::isMainThread());
        for (int i = 0; i < 3; ++i) main->async([&order, i] { order.push_back(i); });
    }).join();
    EXPECT_TRUE(order.empty());

    EXPECT_TRUE(main->drainOne());
    EXPECT_EQ(order, (std::vector<int>{0}));
    // Items submitted while draining are drained too.
    main->async([&] { main->async([&] { order.push_back(9); }); });
    // Four items run: the numbers 1 and 2 left over from before, the outer item, and the inner one
    // that it adds during the drain.
    EXPECT_EQ(main->drainAll(), 4u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 9}));
    EXPECT_FALSE(main->drainOne());
}

TEST_F(DispatchTest, DrainOneWaitsForWorkFromAnotherThread) {
    auto main = DispatchQueue::main();
    // Nothing is queued, so the wait runs out and the answer is false.
    EXPECT_FALSE(main->drainOne(5ms));

    // The work comes only once the main thread waits inside drainOne (or has returned from
    // it, were it not to wait).
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread submitter([&, drainer = testing::currentThreadId()] {
        testing::waitUntilBlocked(drainer, [&] { return returned.load(); });
        main->async([&] { ranOn = std::this_thread::get_id(); });
    });
    EXPECT_TRUE(main->drainOne(kPatience));
    // Set before the join: if drainOne gave up early, the submitter would otherwise keep waiting
    // for this thread to block while this thread waits for it to end.
    returned = true;
    submitter.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DispatchTest, SyncOntoTheMainQueueFromABackgroundThreadRunsOnTheMainThread) {
    auto main = DispatchQueue::main();
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    int result = 0;
    // This thread stays blocked in sync until the main thread drains the item. The plain variables
    // need no lock, as they are read only after the join.
    std::thread background([&] {
        result = main->sync([&] {
            ranOn = std::this_thread::get_id();
            return 42;
        });
        returned = true;
    });
    // Waits rather than polls, since the background thread may not have submitted its item yet.
    EXPECT_TRUE(main->drainOne(kPatience));
    background.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DispatchTest, AsyncAfterWaitsForItsDeadlineAndKeepsDeadlineOrder) {
    auto queue = std::make_shared<DispatchQueue>("delayed");
    std::mutex mutex;
    std::vector<int> order;
    // One common start makes the two 0.04 deadlines exactly equal. The 0.08 item is submitted
    // first, so plain submission order would give 2, 1, 11 instead of 1, 11, 2.
    const auto start = DispatchTime::now();
    std::atomic<DispatchTime::Clock::time_point> firstRanAt{};
    queue->asyncAfter(start + 0.08, [&] {
        std::lock_guard lock(mutex);
        order.push_back(2);
    });
    queue->asyncAfter(start + 0.04, [&] {
        // Read before taking the lock, so that time spent waiting for the mutex cannot hide an
        // item that ran too early.
        firstRanAt = DispatchTime::Clock::now();
        std::lock_guard lock(mutex);
        order.push_back(1);
    });
    queue->asyncAfter(start + 0.04, [&] {
        std::lock_guard lock(mutex);
        order.push_back(11);  // same deadline: after the one submitted before it
    });
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return order.size() == 3;
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2}));
    // Only the lower bound is checked, because a loaded machine may run the item any amount later.
    EXPECT_GE(firstRanAt.load() - start.timePoint(), 40ms);
}

TEST_F(DispatchTest, AsyncAfterOnTheMainQueueArrivesForTheDrainAtItsTime) {
    auto main = DispatchQueue::main();
    bool ran = false;
    main->asyncAfter(DispatchTime::now() + 0.03, [&] { ran = true; });
    // The deadline is still 30 ms away, so a drain without a wait finds nothing; the next one
    // waits for the item to arrive.
    EXPECT_FALSE(main->drainOne());
    EXPECT_TRUE(main->drainOne(kPatience));
    EXPECT_TRUE(ran);
}

TEST_F(DispatchTest, DeadlinesSaturateInsteadOfOverflowing) {
    // Offsets are in seconds, and 1e300 of them is far beyond what the clock can hold. The sum
    // stops at the distant future instead of wrapping into the past, and the negative one stays
    // before now.
    EXPECT_EQ(DispatchTime::now() + 1e300, DispatchTime::distantFuture());
    EXPECT_EQ(DispatchTime::distantFuture() + 5.0, DispatchTime::distantFuture());
    EXPECT_LT(DispatchTime::now() + -1e300, DispatchTime::now());
}

TEST_F(DispatchTest, GroupWaitsForEveryJobThenNotifies) {
    auto group = std::make_shared<DispatchGroup>();
    // A group without jobs is already complete, so even a deadline of now succeeds.
    EXPECT_EQ(group->wait(DispatchTime::now()), DispatchTimeoutResult::success);

    auto queue = DispatchQueue::global(DispatchQoS::utility);
    std::latch release(1);
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) {
        // The jobs block on the latch, so the group stays busy until the test releases them.
        queue->async(group, [&] {
            release.wait();
            done.fetch_add(1);
        });
    }
    std::atomic<int> notifiedWith{-1};
    group->notify(queue, [&] { notifiedWith = done.load(); });
    // With all five jobs held, the wait must time out, and the notification must not have run,
    // which leaves notifiedWith at -1.
    EXPECT_EQ(group->wait(DispatchTime::now() + 0.02), DispatchTimeoutResult::timedOut);
    EXPECT_EQ(notifiedWith.load(), -1);

    release.count_down();
    EXPECT_EQ(group->wait(DispatchTime::now() + 10.0), DispatchTimeoutResult::success);
    EXPECT_EQ(done.load(), 5);
    // Polled, since wait can return before the notification has run on its queue. The value 5
    // shows that it ran after the last job.
    EXPECT_TRUE(eventually([&] { return notifiedWith.load() == 5; }));

    // An idle group notifies at once; enter/leave by hand counts like async(group:).
    std::atomic<bool> idleNotified{false};
    group->notify(queue, [&] { idleNotified = true; });
    EXPECT_TRUE(eventually([&] { return idleNotified.load(); }));
    // Entering before the thread starts keeps the count from dropping below zero; leave may come
    // from another thread than enter.
    group->enter();
    std::thread([&] { group->leave(); }).join();
    group->wait();
}

TEST_F(DispatchTest, OnceRunsExactlyOnceAcrossRacingThreadsAndRetriesAfterAThrow) {
    DispatchOnce once;
    std::atomic<int> runs{0};
    std::latch start(16);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            once.perform([&] { runs.fetch_add(1); });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(runs.load(), 1);

    // A block that throws does not count as done. The first perform after it runs its block and
    // the second one skips, so later ends at 1.
    DispatchOnce failing;
    EXPECT_THROW(failing.perform([] { throw std::runtime_error("not yet"); }), std::runtime_error);
    int later = 0;
    failing.perform([&] { ++later; });
    failing.perform([&] { ++later; });
    EXPECT_EQ(later, 1);
}

class DispatchDeathTest : public ::testing::Test {
  protected:
    // The threadsafe style starts the test program afresh for the child instead of only forking.
    // Earlier tests have started worker threads, and a plain fork would copy their locks but not
    // the threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each statement runs in a child process that must die with a message on standard error matching
// the given text, so the wrong kind of crash fails too.
TEST_F(DispatchDeathTest, MisuseThatWouldHangStopsTheProcessInstead) {
    EXPECT_DEATH(DispatchQueue::main()->sync([] {}), "main queue from the main thread");
    // The inner sync would wait for the outer item to finish, while the outer item waits for the
    // inner sync.
    EXPECT_DEATH(
        {
            auto queue = std::make_shared<DispatchQueue>("self");
            queue->sync([&] { queue->sync([] {}); });
        },
        "from work running on it");
    EXPECT_DEATH(std::make_shared<DispatchQueue>("q")->drainOne(), "Only the main queue");
    EXPECT_DEATH(DispatchGroup().leave(), "Unbalanced call");
    // The exception is thrown on a worker, so the child sleeps to give it time to end the process.
    // If it survives the sleep, the statement completes and the check fails.
    EXPECT_DEATH(
        {
            auto queue = std::make_shared<DispatchQueue>("throws");
            queue->async([] { throw std::runtime_error("escaped"); });
            std::this_thread::sleep_for(kPatience);
        },
        "Uncaught exception in work on queue \"throws\": escaped");
}

}  // namespace
}  // namespace platform
