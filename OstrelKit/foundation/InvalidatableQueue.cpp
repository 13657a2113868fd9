/*
 * Wraps a dispatch queue; a null one ends the process at construction, so execute tests only the
 * flag before forwarding work.
 */
#include "OstrelKit/foundation/InvalidatableQueue.h"

#include "platform/core/FatalError.h"

namespace ostrel {

InvalidatableQueue::InvalidatableQueue(std::shared_ptr<platform::DispatchQueue> queue)
    : queue_(std::move(queue)) {
    if (!queue_) platform::fatalError("An invalidatable queue needs a queue to wrap");
}

void InvalidatableQueue::execute(std::function<void()> work) {
    if (valid_.load()) queue_->async(std::move(work));
}

}  // namespace ostrel
