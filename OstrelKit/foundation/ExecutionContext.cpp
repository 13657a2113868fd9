/*
 * Adapts a dispatch queue to the ExecutionContext interface and enforces that a reference holds a
 * context.
 */
#include "OstrelKit/foundation/ExecutionContext.h"

#include "platform/core/FatalError.h"

namespace ostrel {

namespace {

class DispatchQueueContext final : public ExecutionContext {
  public:
    explicit DispatchQueueContext(std::shared_ptr<platform::DispatchQueue> queue)
        : queue_(std::move(queue)) {}
    void execute(std::function<void()> work) override { queue_->async(std::move(work)); }

  private:
    std::shared_ptr<platform::DispatchQueue> queue_;
};

}  // namespace

ExecutionContextRef::ExecutionContextRef(std::shared_ptr<platform::DispatchQueue> queue) {
    // A null queue is not wrapped: the adapter itself would be non-null, requireContext would
    // pass, and the failure would surface only in execute.
    if (queue) context_ = std::make_shared<DispatchQueueContext>(std::move(queue));
    requireContext();
}

void ExecutionContextRef::requireContext() const {
    if (!context_) platform::fatalError("Work needs an execution context to run on");
}

}  // namespace ostrel
