#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "OstrelKit/foundation/ExecutionContext.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

// A dispatch queue that can be switched off for good: once invalidated, work handed to
// execute() is dropped. The check happens when work is submitted, so work submitted
// before invalidate() still runs. invalidate() may come from any thread.
class InvalidatableQueue : public ExecutionContext {
  public:
    explicit InvalidatableQueue(std::shared_ptr<platform::DispatchQueue> queue);

    void invalidate() { valid_.store(false); }
    bool valid() const { return valid_.load(); }
    const std::shared_ptr<platform::DispatchQueue>& queue() const { return queue_; }

    void execute(std::function<void()> work) override;

  private:
    std::atomic<bool> valid_{true};
    const std::shared_ptr<platform::DispatchQueue> queue_;
};

}  // namespace ostrel
