#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/dispatch/DispatchTime.h"

namespace platform {

class DispatchGroup;

// Quality of service of a queue. Recorded and reported; the worker threads are shared,
// so it orders nothing.
enum class DispatchQoS {
    unspecified,
    background,
    utility,
    default_,
    userInitiated,
    userInteractive
};

// A queue of work items. A serial queue runs its items one at a time, in submission
// order, on worker threads; the global queues are concurrent; the main queue runs on
// the program's main thread only, when that thread drains it (drainOne, drainAll,
// dispatchMain). Work that throws out of an async item ends the process.
class DispatchQueue {
  public:
    using Work = std::function<void()>;

    // A new serial queue. Work still pending when the last reference goes away still runs.
    explicit DispatchQueue(std::string label, DispatchQoS qos = DispatchQoS::unspecified);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // The queue served by the main thread (the thread that started the process).
    static const std::shared_ptr<DispatchQueue>& main();
    // The process-wide concurrent queue of a quality of service; the same object each call.
    static const std::shared_ptr<DispatchQueue>& global(DispatchQoS qos = DispatchQoS::default_);

    const std::string& label() const;
    DispatchQoS qos() const;

    // Submits work and returns at once; the work never runs inside this call.
    void async(Work work);
    // The same, with the group entered now and left when the work has run.
    void async(const std::shared_ptr<DispatchGroup>& group, Work work);
    // Submits work to run no earlier than the deadline.
    void asyncAfter(DispatchTime deadline, Work work);

    // Runs work on this queue and waits for it; an exception it throws reaches the caller.
    // On a serial queue the work runs on the calling thread, after everything submitted
    // before it and before anything submitted later; once sync returns the queue holds
    // only what was submitted since, so with nothing submitted it is idle again. The main
    // queue runs the work on the main thread. Waiting on the queue the calling thread is
    // running (or on the main queue from the main thread) would never end, so it stops
    // the process instead.
    void sync(const Work& work);
    template <class F>
    requires(!std::is_void_v<std::invoke_result_t<F&>>) std::invoke_result_t<F&> sync(F&& work) {
        std::optional<std::invoke_result_t<F&>> result;
        sync(Work([&] { result.emplace(work()); }));
        return std::move(*result);
    }

    // Main queue only (any other queue stops the process). Runs the oldest waiting item,
    // waiting up to `wait` for one to arrive; false when none came.
    bool drainOne(std::chrono::nanoseconds wait = std::chrono::nanoseconds::zero());
    // Main queue only: runs items until none is waiting, also those they submit; returns
    // how many ran.
    std::size_t drainAll();
    // Serves the main queue on the calling (main) thread forever.
    [[noreturn]] static void dispatchMain();

    // Whether the calling thread is the main thread.
    static bool isMainThread();

    struct Core;

  private:
    struct MainTag {};
    DispatchQueue(MainTag, std::string label);
    DispatchQueue(std::string label, DispatchQoS qos, bool concurrent);

    std::shared_ptr<Core> core_;
};

}  // namespace platform
