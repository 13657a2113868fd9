#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

// A place where work runs. execute() runs the work later, asynchronously, never inside
// the call itself.
class ExecutionContext {
  public:
    virtual ~ExecutionContext() = default;
    virtual void execute(std::function<void()> work) = 0;
};

// What the `on` parameters of the promises take: any execution context, or a dispatch
// queue, whose execute() is a plain async() on it. Never null.
class ExecutionContextRef {
  public:
    template <class Context>
    requires std::derived_from<Context, ExecutionContext> ExecutionContextRef(
        std::shared_ptr<Context> context)  // NOLINT: converts implicitly
        : context_(std::move(context)) {
        requireContext();
    }
    ExecutionContextRef(std::shared_ptr<platform::DispatchQueue> queue);  // NOLINT

    void execute(std::function<void()> work) const { context_->execute(std::move(work)); }
    const std::shared_ptr<ExecutionContext>& context() const { return context_; }

  private:
    void requireContext() const;

    std::shared_ptr<ExecutionContext> context_;
};

}  // namespace ostrel
