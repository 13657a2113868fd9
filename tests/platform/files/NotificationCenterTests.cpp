/*
 * Checks how NotificationCenter matches observers by name and sender, delivers inline or through a
 * queue, and behaves when observers are removed before, during or after delivery. Each test uses
 * its own center; latches and empty sync calls fix the order of threads where the outcome depends
 * on it. The last test runs posts, additions and removals from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/NotificationCenter.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "Gathered";

class NotificationCenterTest : public ::testing::Test {
  protected:
    void TearDown() override { DispatchQueue::main()->drainAll(); }

    // Serves the main queue until the condition holds; false after the patience runs out.
    template <class Predicate>
    bool serveMainUntil(Predicate predicate) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!predicate()) {
            // Tested after the condition, so a condition that already holds succeeds whatever the
            // time.
            if (std::chrono::steady_clock::now() > deadline) return false;
            DispatchQueue::main()->drainOne(10ms);
        }
        return true;
    }

    NotificationCenter center_;
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderOnTheObserversQueue) {
    auto sender = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    std::vector<std::string> seen;
    bool onMain = true;
    // This observer is tied to one sender and the main queue; the next one takes any sender and
    // runs inline.
    auto fromSender =
        center_.addObserver(kName, sender.get(), DispatchQueue::main(), [&](const Notification& n) {
            onMain = onMain && DispatchQueue::isMainThread();
            seen.push_back("sender:" + n.name);
        });
    auto anyone = center_.addObserver(kName, nullptr, nullptr, [&](const Notification& n) {
        seen.push_back(std::string("inline:") + (n.object == other ? "other" : "sender"));
    });

    // Only the inline observer matches this post, and nobody matches the next one.
    center_.post(kName, other);
    center_.post("Another", sender);
    // Without a queue the block runs inside post; with one, only once the queue runs it.
    EXPECT_EQ(seen, std::vector<std::string>{"inline:other"});
    center_.post(kName, sender);
    EXPECT_TRUE(serveMainUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"inline:other", "inline:sender", "sender:Gathered"}));
    EXPECT_TRUE(onMain);
    center_.removeObserver(fromSender);
    center_.removeObserver(anyone);
    // Removing the same token twice must be harmless.
    center_.removeObserver(anyone);
    center_.post(kName, sender);
    // Gives a wrongly queued delivery the chance to run before the count is checked.
    DispatchQueue::main()->drainAll();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(NotificationCenterTest, ARemovedObserverMissesWhatWasAlreadyQueued) {
    auto queue = std::make_shared<DispatchQueue>("observer");
    std::latch holding(1);
    std::latch release(1);
    // Parks the queue in this block, so the delivery posted below has to wait behind it and is
    // still pending when the observer is removed.
    queue->async([&] {
        holding.count_down();
        release.wait();
    });
    holding.wait();
    int calls = 0;
    auto token = center_.addObserver(kName, nullptr, queue, [&](const Notification&) { ++calls; });
    center_.post(kName);
    center_.removeObserver(token);
    release.count_down();
    // Queued behind the delivery, so once this returns the delivery has been run or dropped.
    queue->sync([] {});
    EXPECT_EQ(calls, 0);
}

TEST_F(NotificationCenterTest, RemovalWaitsForARunningBlockAndABlockMayRemoveItself) {
    auto queue = std::make_shared<DispatchQueue>("observer");
    std::latch started(1);
    std::latch go(1);
    int written = 0;  // plain on purpose: removal must order the block's write before it
    auto token = center_.addObserver(kName, nullptr, queue, [&](const Notification&) {
        started.count_down();
        go.wait();
        written = 42;
    });
    center_.post(kName);
    // The block must be running, not merely queued, or removal would drop it and written would
    // stay 0.
    started.wait();
    // Has to come before the removal, which waits for the block while the block waits for this
    // latch.
    go.count_down();
    center_.removeObserver(token);
    EXPECT_EQ(written, 42);

    // Declared ahead of the block that captures it by reference, and assigned before the first
    // post, so the block sees a complete token.
    NotificationCenter::ObserverToken self;
    std::atomic<int> calls = 0;
    std::latch removed(1);
    self = center_.addObserver(kName, nullptr, queue, [&](const Notification&) {
        ++calls;
        // Waiting for the running block here would mean waiting for itself.
        center_.removeObserver(self);
        removed.count_down();
    });
    center_.post(kName);
    // This second delivery must be dropped, whether it was queued before or after the removal.
    center_.post(kName);
    removed.wait();
    queue->sync([] {});
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(NotificationCenterTest, PostsAddsAndRemovesFromManyThreads) {
    auto queue = DispatchQueue::global();
    std::atomic<int> delivered = 0;
    auto steady =
        center_.addObserver(kName, nullptr, nullptr, [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                auto token = center_.addObserver(kName, nullptr, queue, [](const Notification&) {});
                center_.post(kName);
                center_.removeObserver(token);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    center_.removeObserver(steady);
    // 4 threads times 50 posts. Inline delivery happens inside post, so after the joins nothing is
    // outstanding.
    EXPECT_EQ(delivered.load(), 200);
}

}  // namespace
}  // namespace platform
