/*
 * Runs a search once, in three steps: start() marks the query started and copies what it needs
 * under the lock, a global queue collects the items, and the operation queue runs finishGathering,
 * which stores and announces them. One mutex guards all fields and is held neither during the
 * search nor while posting.
 */
#include "platform/files/NSMetadataQuery.h"

#include <algorithm>

#include "platform/files/NotificationCenter.h"
#include "platform/files/UbiquityStore.h"

namespace platform {

void NSMetadataQuery::setPredicate(NSPredicate predicate) {
    std::lock_guard lock(mutex_);
    predicate_ = std::move(predicate);
}

void NSMetadataQuery::setSearchScopes(std::vector<std::string> scopes) {
    std::lock_guard lock(mutex_);
    scopes_ = std::move(scopes);
}

void NSMetadataQuery::setOperationQueue(std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
}

// The predicate and scopes are read once here, so changing them later does not affect the running
// search. started_ is never reset, so a second call returns false.
bool NSMetadataQuery::start() {
    std::optional<NSPredicate> predicate;
    bool searchesContainer = false;
    {
        std::lock_guard lock(mutex_);
        if (started_ || !predicate_) return false;
        started_ = true;
        gathering_ = true;
        predicate = predicate_;
        searchesContainer = predicate_->attribute == NSMetadataItemFSNameKey &&
                            std::find(scopes_.begin(), scopes_.end(),
                                      NSMetadataQueryUbiquitousDataScope) != scopes_.end();
        if (!queue_) queue_ = DispatchQueue::main();
    }
    // Needs a query owned by a shared_ptr; the captured copies keep it alive through both queues.
    auto self = shared_from_this();
    DispatchQueue::global(DispatchQoS::default_)->async([self, predicate, searchesContainer] {
        std::vector<NSMetadataItem> items;
        if (searchesContainer) items = UbiquityStore::current()->itemsNamed(predicate->value);
        std::shared_ptr<DispatchQueue> queue;
        {
            std::lock_guard lock(self->mutex_);
            queue = self->queue_;
        }
        queue->async([self, items = std::move(items)]() mutable {
            self->finishGathering(std::move(items));
        });
    });
    return true;
}

void NSMetadataQuery::finishGathering(std::vector<NSMetadataItem> items) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        gathering_ = false;
        results_ = std::move(items);
    }
    // Posted after the lock is released: an observer may run inside post and call results(), which
    // takes the same mutex.
    NotificationCenter::defaultCenter().post(NSMetadataQueryDidFinishGatheringNotification,
                                             shared_from_this());
}

// Does not interrupt a running search; finishGathering drops its items when it sees stopped_.
// Results already stored stay readable.
void NSMetadataQuery::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    gathering_ = false;
}

bool NSMetadataQuery::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool NSMetadataQuery::isGathering() const {
    std::lock_guard lock(mutex_);
    return gathering_;
}

bool NSMetadataQuery::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

std::vector<NSMetadataItem> NSMetadataQuery::results() const {
    std::lock_guard lock(mutex_);
    return results_;
}

std::size_t NSMetadataQuery::resultCount() const {
    std::lock_guard lock(mutex_);
    return results_.size();
}

}  // namespace platform
