/*
 * Keeps a count and a list of pending notifications under one mutex. When leave() brings the count
 * to zero, it wakes the blocked waiters and submits the stored work to its queues. The group can
 * then be used again, and later notifications wait for the next zero.
 */
#include "platform/dispatch/DispatchGroup.h"

#include "platform/core/FatalError.h"

namespace platform {

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchQueue::Work>> due;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) fatalError("Unbalanced call to DispatchGroup.leave()");
        if (--count_ > 0) return;
        // Swapping empties the list under the lock, so each notification is submitted once, and
        // the queues are called after the lock is released.
        due.swap(notifications_);
    }
    zero_.notify_all();
    for (auto& [queue, work] : due) queue->async(std::move(work));
}

void DispatchGroup::wait() {
    std::unique_lock lock(mutex_);
    // The count is checked again on waking, so an enter() that gets in first keeps the caller
    // blocked.
    zero_.wait(lock, [this] { return count_ == 0; });
}

DispatchTimeoutResult DispatchGroup::wait(DispatchTime deadline) {
    std::unique_lock lock(mutex_);
    if (deadline == DispatchTime::distantFuture()) {
        zero_.wait(lock, [this] { return count_ == 0; });
        return DispatchTimeoutResult::success;
    }
    return zero_.wait_until(lock, deadline.timePoint(), [this] { return count_ == 0; })
               ? DispatchTimeoutResult::success
               : DispatchTimeoutResult::timedOut;
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Work work) {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifications_.emplace_back(queue, std::move(work));
            return;
        }
    }
    queue->async(std::move(work));
}

}  // namespace platform
