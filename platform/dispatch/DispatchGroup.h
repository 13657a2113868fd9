#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

namespace platform {

// Counts outstanding work: enter() before a job, leave() after it. Waiters and notify
// blocks are released each time the count comes back to zero. Thread-safe.
class DispatchGroup {
  public:
    DispatchGroup() = default;
    DispatchGroup(const DispatchGroup&) = delete;
    DispatchGroup& operator=(const DispatchGroup&) = delete;

    void enter();
    // A leave without its enter is a programming error: it stops the process.
    void leave();

    // Blocks until the count is zero; returns at once when it already is.
    void wait();
    // The same with a deadline: timedOut when the count is still above zero then.
    DispatchTimeoutResult wait(DispatchTime deadline);

    // Submits work to the queue once the count is zero (at once when it already is).
    void notify(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Work work);

  private:
    std::mutex mutex_;
    std::condition_variable zero_;
    long count_ = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchQueue::Work>> notifications_;
};

}  // namespace platform
