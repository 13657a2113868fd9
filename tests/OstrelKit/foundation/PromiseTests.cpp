/*
 * Tests promises and the contexts their handlers run on. Settling a promise changes its state at
 * once, but handlers are submitted later, by a flush, to the context given at registration. The
 * tests therefore work in a fixed order: settle or register, wait for the flush by reading the
 * promise, run the context, then check. A manual context makes submission and execution visible as
 * separate steps, while serial queues serve the tests with real threads. Rejections that nobody
 * handles go to a process-wide fallback block, which the fixture replaces with a recorder that
 * tests query by purpose.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OstrelKit/foundation/InvalidatableQueue.h"
#include "OstrelKit/foundation/Promise.h"
#include "platform/core/Error.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using platform::DispatchQueue;

// An upper limit for waits, not a delay: a passing test goes on as soon as its condition holds.
constexpr auto kPatience = 10s;

// Polls about once a millisecond until the predicate holds or the time is up. The predicate may do
// work of its own; several tests run the manual context inside it. The steady clock keeps a change
// of the system time from cutting the wait short.
template <class Predicate>
bool eventually(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Holds submitted work until the test runs it, so a test can see what was submitted and
// that nothing ran inside the call that submitted it.
class ManualContext : public ExecutionContext {
  public:
    // Can be called from another thread than the test's, hence the lock.
    void execute(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return work_.size();
    }
    // Runs work in the order it was submitted, including work added meanwhile, and returns how
    // many items ran.
    std::size_t runAll() {
        std::size_t ran = 0;
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(mutex_);
                if (work_.empty()) return ran;
                next = std::move(work_.front());
                work_.pop_front();
            }
            // Called without the lock, because a handler may settle another promise and so lead to
            // a new execute call; the mutex is not recursive.
            next();
            ++ran;
        }
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

std::exception_ptr failure(const std::string& text) {
    return std::make_exception_ptr(std::runtime_error(text));
}

// For a std::runtime_error this gives back its message, so failure("x") reads as "x" again.
std::string textOf(const std::exception_ptr& error) { return describeError(error); }

// The fallback's calls. Shared with the installed block, so a flush that read the block
// just before a test ended still has somewhere to write.
class FallbackRecorder {
  public:
    // The error is turned into text here, so the recorder does not keep the exception alive.
    void record(const std::string& purpose, const std::exception_ptr& error) {
        std::lock_guard lock(mutex_);
        calls_.push_back({purpose, textOf(error)});
    }
    std::vector<std::string> errorsFor(const std::string& purpose) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> errors;
        for (auto& [p, e] : calls_) {
            if (p == purpose) errors.push_back(e);
        }
        return errors;
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> calls_;
};

// Each test counts only the fallback calls with its own purposes: promises an earlier test
// left behind may still report to whichever block is installed.
class PromiseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The block holds its own reference to the recorder, not a pointer to the fixture, which
        // may be gone when a late flush calls it.
        RejectedPromise::setFallbackCatchBlock(
            [recorder = recorder_](const std::string& purpose, std::exception_ptr error) {
                recorder->record(purpose, error);
            });
    }
    void TearDown() override {
        RejectedPromise::setFallbackCatchBlock(nullptr);
        // Runs what a test left on the main queue, so that it does not run in the middle of a
        // later test.
        DispatchQueue::main()->drainAll();
    }

    std::vector<std::string> fallbackErrorsFor(const std::string& purpose) {
        return recorder_->errorsFor(purpose);
    }

    // Every registration and flush submitted so far has run, and with it every fallback call
    // they make: the readers queue behind them.
    template <class T>
    static void settleDown(const std::shared_ptr<Promise<T>>& promise) {
        (void)promise->isPending();
    }

    // Settles the promises and runs the manual context until neither has work left, so
    // whatever these promises will report has been reported.
    template <class... P>
    void settleAll(const P&... promises) {
        // One pass is not enough: running a parent's handler can settle its child, whose flush
        // then submits more work. The loop ends when, after waiting for the flushes, the context
        // had nothing to run.
        do {
            (settleDown(promises), ...);
        } while (context_->runAll() != 0);
    }

    std::shared_ptr<ManualContext> context_ = std::make_shared<ManualContext>();
    // Made with the fixture, so each test starts with an empty record.
    const std::shared_ptr<FallbackRecorder> recorder_ = std::make_shared<FallbackRecorder>();
};

// Before settling, value and error are both empty, and asking for them neither waits nor throws.
TEST_F(PromiseTest, PendingPromiseHasNoOutcome) {
    auto promise = Promise<int>::make("pending job");
    EXPECT_EQ(promise->purpose(), "pending job");
    EXPECT_TRUE(promise->isPending());
    EXPECT_FALSE(promise->isFulfilled());
    EXPECT_FALSE(promise->isRejected());
    EXPECT_EQ(promise->value(), std::nullopt);
    EXPECT_EQ(promise->error(), nullptr);
    EXPECT_EQ(promise->state().description(), "Pending");
}

// A promise made already settled gets a purpose built from its outcome. A standard exception is
// shown by its message, a platform error by its textual form.
TEST_F(PromiseTest, StateTextsAndPurposesOfSettledPromises) {
    const platform::NSError nsError("Domain", 4);
    struct Case {
        std::shared_ptr<Promise<int>> promise;
        std::string purpose;
        std::string state;
    };
    const std::vector<Case> cases{
        {Promise<int>::makeFulfilled(3), "Fulfilled Promise (3)", "Fulfilled (3)"},
        {Promise<int>::makeRejected(std::runtime_error("bad")), "Rejected Promise (bad)",
         "Rejected (bad)"},
        {Promise<int>::makeRejected(nsError), "Rejected Promise (" + nsError.textualForm() + ")",
         "Rejected (" + nsError.textualForm() + ")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.promise->purpose(), c.purpose);
        EXPECT_EQ(c.promise->state().description(), c.state);
    }
    // A double keeps its decimal, so 16 reads "16.0". Strings appear without quotes, and the empty
    // value is written "()", which doubles the brackets.
    EXPECT_EQ(Promise<double>::makeFulfilled(16)->purpose(), "Fulfilled Promise (16.0)");
    EXPECT_EQ(Promise<std::string>::makeFulfilled("x")->state().description(), "Fulfilled (x)");
    EXPECT_EQ(Promise<std::monostate>::makeFulfilled({})->purpose(), "Fulfilled Promise (())");
}

TEST_F(PromiseTest, SettlingShowsAtOnceButHandlersRunLaterOnTheirContext) {
    auto promise = Promise<int>::make("settle");
    int runs = 0;
    promise->then(
        context_, [&](const int& v) { runs += v; }, nullptr);
    // Waits for the registration itself, otherwise the zero below could just mean that it had not
    // been processed yet.
    settleDown(promise);
    EXPECT_EQ(context_->waiting(), 0u);  // pending: nothing to run yet

    promise->fulfill(5);
    EXPECT_TRUE(promise->isFulfilled());
    EXPECT_EQ(promise->value(), 5);
    EXPECT_EQ(runs, 0);
    // After this the handler has been handed to the context, so the unchanged count shows that
    // handing over does not run it.
    settleDown(promise);
    EXPECT_EQ(runs, 0);  // submitted, not run
    EXPECT_EQ(context_->runAll(), 1u);
    EXPECT_EQ(runs, 5);
}

// Registering on a promise that is already settled still goes through the context; the handler is
// not called inside then.
TEST_F(PromiseTest, HandlerRegisteredAfterFulfilmentRunsOnceOnItsContext) {
    auto promise = Promise<int>::makeFulfilled(2);
    int runs = 0;
    promise->then(
        context_, [&](const int&) { ++runs; }, nullptr);
    EXPECT_EQ(runs, 0);
    settleDown(promise);
    EXPECT_EQ(context_->runAll(), 1u);
    // Both handlers are null, yet the registration still submits one item, which is why runAll
    // returns 1 while the count stays at 1.
    promise->then(context_, nullptr, nullptr);  // a later flush fires only the new callback
    settleDown(promise);
    EXPECT_EQ(context_->runAll(), 1u);
    EXPECT_EQ(runs, 1);

    // On the main queue: only when the main thread drains it.
    bool ranOnMain = false;
    promise->then(
        DispatchQueue::main(), [&](const int&) { ranOnMain = DispatchQueue::isMainThread(); },
        nullptr);
    settleDown(promise);
    EXPECT_FALSE(ranOnMain);
    // The test runs on the main thread, so nothing on the main queue can run before this call.
    EXPECT_TRUE(DispatchQueue::main()->drainOne(kPatience));
    EXPECT_TRUE(ranOnMain);
}

// The first 50 handlers are registered while the promise is pending and the other 50 after it is
// fulfilled. The order has to hold across that border, where late registrations could otherwise
// overtake waiting ones.
TEST_F(PromiseTest, HandlersOfOnePromiseRunInRegistrationOrderOnASerialContext) {
    auto promise = Promise<int>::make("order");
    auto serial = std::make_shared<DispatchQueue>("handlers");
    std::vector<int> order;  // only touched from the serial queue
    for (int i = 0; i < 50; ++i) {
        promise->then(
            serial, [&order, i](const int&) { order.push_back(i); }, nullptr);
    }
    promise->fulfill(0);
    for (int i = 50; i < 100; ++i) {
        promise->then(
            serial, [&order, i](const int&) { order.push_back(i); }, nullptr);
    }
    settleDown(promise);
    // A serial queue reaches this empty block after the handlers submitted before it, so order can
    // then be read from this thread. The line above must come first, as it makes sure that they
    // have been submitted.
    serial->sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

// The first outcome stands: fulfilling again or rejecting afterwards is ignored without an error.
TEST_F(PromiseTest, SecondSettleChangesNothing) {
    auto promise = Promise<int>::make("twice");
    std::vector<int> values;
    std::atomic<int> rejections{0};
    promise->then(
        context_, [&](const int& v) { values.push_back(v); },
        [&](std::exception_ptr) { ++rejections; });
    promise->fulfill(1);
    promise->fulfill(2);
    promise->reject(failure("late"));
    EXPECT_EQ(promise->value(), 1);
    EXPECT_FALSE(promise->isRejected());
    promise->then(
        context_, [&](const int& v) { values.push_back(v); },
        [&](std::exception_ptr) { ++rejections; });
    settleDown(promise);
    context_->runAll();
    // One entry per registration, both with the first value. The early handler did not run again
    // for the second fulfil, and the late one does not see 2.
    EXPECT_EQ(values, (std::vector<int>{1, 1}));
    EXPECT_EQ(rejections.load(), 0);
    // The ignored rejection must not count as uncaught either.
    EXPECT_TRUE(fallbackErrorsFor("twice").empty());
}

// With no handler at all, a rejection is still reported, by the flush that reject submits. That
// happens on another thread at some later moment, hence the wait.
TEST_F(PromiseTest, UncaughtRejectionReachesTheFallbackOnceAndLaterCatchesStillRun) {
    auto promise = Promise<int>::make("lonely");
    promise->reject(failure("nobody listens"));
    EXPECT_TRUE(eventually([&] { return fallbackErrorsFor("lonely").size() == 1; }));
    EXPECT_EQ(fallbackErrorsFor("lonely").front(), "nobody listens");

    std::string caught;
    promise->catchError(context_, [&](std::exception_ptr e) { caught = textOf(e); });
    settleDown(promise);
    context_->runAll();
    EXPECT_EQ(caught, "nobody listens");
    // A catch that comes late gets the error but neither takes back nor repeats the earlier
    // report.
    EXPECT_EQ(fallbackErrorsFor("lonely").size(), 1u);

    // Each later registration without a rejection handler is reported again.
    promise->then(
        context_, [](const int&) { ADD_FAILURE(); }, nullptr);
    settleDown(promise);
    context_->runAll();
    EXPECT_EQ(fallbackErrorsFor("lonely").size(), 2u);
}

// Callbacks waiting when the rejection arrives are judged together. One of them has a rejection
// handler, and that is enough to keep the fallback quiet although the then beside it has none.
TEST_F(PromiseTest, CatchRegisteredBeforeTheRejectionKeepsItFromTheFallback) {
    auto promise = Promise<int>::make("caught early");
    int caught = 0;
    promise->then(
        context_, [](const int&) {}, nullptr);
    promise->catchError(context_, [&](std::exception_ptr) { ++caught; });
    promise->reject(failure("handled"));
    settleDown(promise);
    context_->runAll();
    EXPECT_EQ(caught, 1);
    EXPECT_TRUE(fallbackErrorsFor("caught early").empty());
}

// A promise built as rejected differs from one rejected later: construction alone reports nothing.
// The first registration without a rejection handler does.
TEST_F(PromiseTest, RejectedAtConstructionTellsTheFallbackOnlyWhenRegisteredWithoutCatch) {
    auto alone = Promise<int>::makeRejected(std::runtime_error("quiet"));
    settleDown(alone);
    EXPECT_TRUE(fallbackErrorsFor("Rejected Promise (quiet)").empty());

    alone->then(
        context_, [](const int&) { ADD_FAILURE(); }, nullptr);
    // Also runs the submitted work, so the value handler above would show up as a failure if it
    // were called for a rejection.
    settleAll(alone);
    EXPECT_EQ(fallbackErrorsFor("Rejected Promise (quiet)").size(), 1u);

    auto caught = Promise<int>::makeRejected(std::runtime_error("caught"));
    int handled = 0;
    caught->catchError(context_, [&](std::exception_ptr) { ++handled; });
    settleDown(caught);
    context_->runAll();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(fallbackErrorsFor("Rejected Promise (caught)").empty());
}

// What the handler returns decides the type and the course of the child: a plain value settles it,
// a promise is followed, an exception rejects it and void gives an empty value.
TEST_F(PromiseTest, ThenChildFollowsTheHandlerOrTheParent) {
    // Value handler.
    auto parent = Promise<int>::make("parent");
    auto mapped = parent->then(context_, [](const int& v) { return std::to_string(v) + "!"; });
    static_assert(std::is_same_v<decltype(mapped), std::shared_ptr<Promise<std::string>>>);
    EXPECT_EQ(mapped->purpose(), "Child of parent");
    parent->fulfill(3);
    // The context is run inside the wait because the handler is submitted at a moment the test
    // does not control; a single run beforehand could find nothing to do.
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return !mapped->isPending();
    }));
    EXPECT_EQ(mapped->value(), "3!");

    // Promise handler: the child follows the returned promise.
    auto inner = Promise<double>::make("inner");
    auto chained = parent->then(context_, [&](const int&) { return inner; });
    static_assert(std::is_same_v<decltype(chained), std::shared_ptr<Promise<double>>>);
    // The handler cannot run until the context does, so inner is already settled when it is
    // returned. The child must pick up an outcome that is already there.
    inner->fulfill(2.5);
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return !chained->isPending();
    }));
    EXPECT_EQ(chained->value(), 2.5);

    // A handler that throws rejects the child and leaves the parent alone.
    auto failed = parent->then(context_, [](const int&) -> int { throw std::runtime_error("e"); });
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return !failed->isPending();
    }));
    // The exception belongs to the child: the parent keeps its value, and its later registrations
    // still see it as fulfilled.
    EXPECT_EQ(textOf(failed->error()), "e");
    EXPECT_EQ(parent->value(), 3);

    // A void handler gives a promise of no value.
    auto done = parent->then(context_, [](const int&) {});
    static_assert(std::is_same_v<decltype(done), std::shared_ptr<Promise<std::monostate>>>);
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return done->isFulfilled();
    }));
}

// Neither value handler runs; the error passes through both children unchanged. A promise with a
// child counts as handled, since the child carries the error on, so only the end of the chain
// needs a catch.
TEST_F(PromiseTest, RejectionFlowsDownTheChainWithoutTouchingTheFallbackOnTheWay) {
    auto parent = Promise<int>::make("root");
    auto child = parent->then(context_, [](const int& v) { return v * 2; });
    auto grandchild = child->then(context_, [](const int& v) { return v + 1; });
    std::string caught;
    grandchild->catchError(context_, [&](std::exception_ptr e) { caught = textOf(e); });
    parent->reject(failure("root failed"));
    // Each link needs its own turn: running one handler rejects the next promise, whose flush then
    // submits the following handler.
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return !caught.empty();
    }));
    EXPECT_EQ(caught, "root failed");
    EXPECT_TRUE(child->purpose().starts_with("Child of "));
    EXPECT_EQ(textOf(child->error()), "root failed");
    // A missing report can be checked only once nothing more can come, so the whole chain is
    // settled first.
    settleAll(parent, child, grandchild);
    EXPECT_TRUE(fallbackErrorsFor("root").empty());
    EXPECT_TRUE(fallbackErrorsFor("Child of root").empty());
    EXPECT_TRUE(fallbackErrorsFor("Child of Child of root").empty());
}

// andValue keeps the promise's value and adds a second one, 3 becoming (3, "x"). transform drops
// it for the given value. Both put their name in the child's purpose, unlike a plain then.
TEST_F(PromiseTest, AndPairsTheValueAndTransformReplacesIt) {
    auto promise = Promise<int>::make("source");
    auto paired = promise->andValue(std::string("x"), context_);
    auto replaced = promise->transform(std::string("done"), context_);
    EXPECT_EQ(paired->purpose(), "Child (and) of source");
    EXPECT_EQ(replaced->purpose(), "Child (transform) of source");
    promise->fulfill(3);
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return !paired->isPending() && !replaced->isPending();
    }));
    EXPECT_EQ(paired->value(), (std::pair<int, std::string>(3, "x")));
    EXPECT_EQ(replaced->value(), "done");

    auto failing = Promise<int>::make("failing source");
    // On failure there is nothing to pair, so the child is rejected with the source's error.
    auto pairedFailure = failing->andValue(1, context_);
    failing->reject(failure("no value"));
    EXPECT_TRUE(eventually([&] {
        context_->runAll();
        return pairedFailure->isRejected();
    }));
    EXPECT_EQ(textOf(pairedFailure->error()), "no value");
}

TEST_F(PromiseTest, WorkOnAQueueSettlesThePromiseAndAThrowRejectsIt) {
    auto serial = std::make_shared<DispatchQueue>("work");
    std::mutex gate;
    // While the test holds the gate, the work cannot get as far as fulfill. The check for pending
    // is therefore certain and does not depend on which thread is faster.
    std::unique_lock hold(gate);
    auto promise = Promise<int>::make("work", serial, [&](const auto& fulfill, const auto&) {
        std::lock_guard wait(gate);
        fulfill(8);
    });
    EXPECT_TRUE(promise->isPending());  // the work cannot have run inside make()
    hold.unlock();
    EXPECT_TRUE(eventually([&] { return promise->isFulfilled(); }));
    EXPECT_EQ(promise->value(), 8);

    // The work calls neither function; the exception that leaves it is caught and becomes the
    // rejection.
    auto thrown = Promise<int>::make("thrown", serial, [](const auto&, const auto&) {
        throw std::runtime_error("work failed");
    });
    EXPECT_TRUE(eventually([&] { return thrown->isRejected(); }));
    EXPECT_EQ(textOf(thrown->error()), "work failed");

    auto rejected = Promise<int>::make(
        "rejected", serial, [](const auto&, const auto& reject) { reject(failure("said no")); });
    EXPECT_TRUE(eventually([&] { return rejected->isRejected(); }));
}

// Invalidating stops new work but does not cancel what was accepted before. The amounts 1, 10 and
// 100 differ so that the sum shows which of the blocks ran.
TEST_F(PromiseTest, InvalidatedQueueDropsNewWorkButRunsEarlierWork) {
    auto serial = std::make_shared<DispatchQueue>("invalidatable");
    auto queue = std::make_shared<InvalidatableQueue>(serial);
    EXPECT_TRUE(queue->valid());
    std::mutex gate;
    std::unique_lock hold(gate);
    std::atomic<int> ran{0};
    // Blocked on the gate, so this work cannot have finished when the queue is invalidated.
    queue->execute([&] {
        std::lock_guard wait(gate);
        ran += 1;
    });
    queue->invalidate();
    EXPECT_FALSE(queue->valid());
    queue->execute([&] { ran += 10; });
    hold.unlock();
    // If the second block had been accepted it would have run before this one, and the sum would
    // be 11.
    serial->sync([] {});
    EXPECT_EQ(ran.load(), 1);

    // As a promise's context.
    auto promise = Promise<int>::makeFulfilled(1);
    // The promise is fulfilled and the flush does submit the handler, but the queue drops it, so
    // the sum stays at 1. A handler on an invalidated queue is lost without an error.
    promise->then(
        queue, [&](const int&) { ran += 100; }, nullptr);
    settleDown(promise);
    serial->sync([] {});
    EXPECT_EQ(ran.load(), 1);
}

// Many threads settle and register on one promise at once.
TEST_F(PromiseTest, RacingSettlesAndRegistrationsRunEveryHandlerExactlyOnce) {
    constexpr int kRegistrars = 8;
    constexpr int kPerRegistrar = 200;
    constexpr int kSettlers = 8;
    // 8 times 200 gives 1600 handlers per round.
    constexpr int kHandlers = kRegistrars * kPerRegistrar;
    // Serial, so that one sync shows every handler submitted before it has finished.
    auto context = std::make_shared<DispatchQueue>("race handlers");

    for (int round = 0; round < 4; ++round) {
        const std::string purpose = "race " + std::to_string(round);
        auto promise = Promise<int>::make(purpose);
        std::atomic<int> earlyCatches{0};
        // Registered and processed before the threads start, so it is certain to be waiting when
        // the first settle comes. A rejection can then not reach the fallback for lack of
        // handlers.
        promise->catchError(context, [&](std::exception_ptr) { ++earlyCatches; });
        settleDown(promise);

        // Sized up front because atomics cannot be moved, as growing the vector would require.
        // C++20 starts them at zero.
        std::vector<std::atomic<int>> fulfilled(kHandlers);
        std::vector<std::atomic<int>> rejected(kHandlers);
        std::vector<std::atomic<int>> seen(kHandlers);
        std::atomic<int> total{0};
        // Lets the 16 threads go together once the last has arrived, which makes the calls overlap
        // as much as possible.
        std::latch start(kRegistrars + kSettlers);
        std::vector<std::thread> threads;
        for (int r = 0; r < kRegistrars; ++r) {
            threads.emplace_back([&, r] {
                start.arrive_and_wait();
                for (int i = 0; i < kPerRegistrar; ++i) {
                    // Gives every handler a slot of its own: registrar 2 with i = 5 uses slot 405.
                    const int id = r * kPerRegistrar + i;
                    promise->then(
                        context,
                        [&, id](const int& v) {
                            seen[id] = v;
                            ++fulfilled[id];
                            ++total;
                        },
                        [&, id](std::exception_ptr) {
                            ++rejected[id];
                            ++total;
                        });
                }
            });
        }
        for (int s = 0; s < kSettlers; ++s) {
            threads.emplace_back([&, s] {
                start.arrive_and_wait();
                // Odd rounds let rejections win more often.
                if ((s + round) % 2 == 0) {
                    // The values are 1 to 8 and not 0, so a slot that was never written cannot
                    // pass for a fulfilled one.
                    promise->fulfill(s + 1);
                } else {
                    promise->reject(failure("settler " + std::to_string(s)));
                }
            });
        }
        for (auto& thread : threads) thread.join();

        // The order matters: first the flushes finish submitting, then the queue finishes running.
        // After both, no handler is left that could touch this round's counters, which are
        // captured by reference.
        settleDown(promise);
        context->sync([] {});
        ASSERT_EQ(total.load(), kHandlers);

        // Which settler won is not known, so the checks follow the outcome: one branch of each
        // handler ran once, the other not at all, and the value seen is the one that was kept.
        const auto outcome = promise->state();
        ASSERT_FALSE(outcome.isPending());
        for (int id = 0; id < kHandlers; ++id) {
            if (outcome.isFulfilled()) {
                ASSERT_EQ(fulfilled[id].load(), 1) << id;
                ASSERT_EQ(rejected[id].load(), 0) << id;
                ASSERT_EQ(seen[id].load(), *outcome.value()) << id;
            } else {
                ASSERT_EQ(fulfilled[id].load(), 0) << id;
                ASSERT_EQ(rejected[id].load(), 1) << id;
            }
        }
        EXPECT_EQ(earlyCatches.load(), outcome.isRejected() ? 1 : 0);
        // Every registration brought a rejection handler: nothing is uncaught.
        EXPECT_TRUE(fallbackErrorsFor(purpose).empty()) << purpose;
    }
}

TEST_F(PromiseTest, RacingRegistrationsOnARejectedPromiseReportEachUncaughtOneOnce) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 100;
    auto context = std::make_shared<DispatchQueue>("rejected race handlers");
    auto promise = Promise<int>::make("rejected race");
    // Rejected with nothing registered, so this alone makes one report, before the threads begin.
    promise->reject(failure("gone"));

    std::atomic<int> catches{0};
    std::atomic<int> fulfilments{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                // Threads with an even number register catches and those with an odd number do
                // not: 4 × 100 of each.
                if (t % 2 == 0) {
                    promise->catchError(context, [&](std::exception_ptr) { ++catches; });
                } else {
                    promise->then(
                        context, [&](const int&) { ++fulfilments; }, nullptr);
                }
            }
        });
    }
    // Meanwhile the fallback is replaced over and over: each flush reads it whole.
    std::atomic<bool> stop{false};
    // Reads the installed block and puts the same one back, so no report goes astray while the
    // stored block is being written to.
    std::thread replacer([&] {
        while (!stop) {
            auto current = RejectedPromise::fallbackCatchBlock();
            RejectedPromise::setFallbackCatchBlock(current);
        }
    });
    for (auto& thread : threads) thread.join();
    stop = true;
    replacer.join();

    // Waiting for the flushes also waits for their fallback calls; the sync after it is for the
    // handlers on the queue.
    settleDown(promise);
    context->sync([] {});
    // 8 / 2 * 100 = 400, so 401 reports are expected. Once the promise is rejected, a registration
    // without a catch is reported by itself, even with a catch beside it.
    const std::size_t uncaught = kThreads / 2 * kPerThread;
    // The rejection with nothing registered, then each registration without a catch.
    EXPECT_EQ(fallbackErrorsFor("rejected race").size(), 1 + uncaught);
    EXPECT_EQ(catches.load(), kThreads / 2 * kPerThread);
    EXPECT_EQ(fulfilments.load(), 0);
}

TEST_F(PromiseTest, CatchRacingTheRejectionIsNeverReportedAsUncaught) {
    // A catch registered from another thread while the promise is being rejected.
    for (int round = 0; round < 200; ++round) {
        const std::string purpose = "close call " + std::to_string(round);
        auto promise = Promise<int>::make(purpose);
        // This first catch is in place before the race, so the rejection finds a handler whether
        // the second one arrives before or after it.
        promise->catchError(context_, [](std::exception_ptr) {});
        std::latch start(2);
        std::thread registrar([&] {
            start.arrive_and_wait();
            promise->catchError(context_, [](std::exception_ptr) {});
        });
        // The latch counts two, the registrar and this thread, so the registration and the
        // rejection start together.
        start.arrive_and_wait();
        promise->reject(failure("handled"));
        registrar.join();
        settleDown(promise);
        // One item for the early catch and one for the racing one, on whichever side of the
        // rejection it landed. The join above makes sure that the second has been registered.
        EXPECT_EQ(context_->runAll(), 2u);
        ASSERT_TRUE(fallbackErrorsFor(purpose).empty()) << purpose;
    }
}

}  // namespace
}  // namespace ostrel
