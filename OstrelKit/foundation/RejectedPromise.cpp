#include "OstrelKit/foundation/RejectedPromise.h"

#include <memory>
#include <mutex>
#include <utility>

namespace ostrel {

namespace {

struct FallbackStorage {
    std::mutex mutex;
    RejectedPromise::FallbackCatchBlock block;
};

// Never destroyed: lock queues may still read it while the process exits.
FallbackStorage& storage() {
    static auto* shared = new FallbackStorage;
    return *shared;
}

}  // namespace

RejectedPromise::FallbackCatchBlock RejectedPromise::fallbackCatchBlock() {
    auto& shared = storage();
    std::lock_guard lock(shared.mutex);
    return shared.block;
}

void RejectedPromise::setFallbackCatchBlock(FallbackCatchBlock block) {
    auto& shared = storage();
    FallbackCatchBlock previous;
    {
        std::lock_guard lock(shared.mutex);
        previous = std::exchange(shared.block, std::move(block));
    }
    // The old block (and what it captured) goes away outside the lock.
}

}  // namespace ostrel
