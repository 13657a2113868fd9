#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace platform {

// Runs a piece of initialisation exactly once, however many threads race to it; late
// callers wait until the first run has finished. A run that throws does not count, so
// the next caller tries again. The work must not call perform() on the same object.
class DispatchOnce {
  public:
    DispatchOnce() = default;
    DispatchOnce(const DispatchOnce&) = delete;
    DispatchOnce& operator=(const DispatchOnce&) = delete;

    template <class Work>
    void perform(Work&& work) {
        if (done_.load(std::memory_order_acquire)) return;
        // A lock rather than std::call_once: the latter hangs under ThreadSanitizer when
        // the work throws.
        std::lock_guard lock(mutex_);
        if (done_.load(std::memory_order_relaxed)) return;
        std::forward<Work>(work)();
        done_.store(true, std::memory_order_release);
    }

  private:
    std::mutex mutex_;
    std::atomic<bool> done_{false};
};

}  // namespace platform
