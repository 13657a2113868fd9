#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "OstrelKit/foundation/ExecutionContext.h"
#include "OstrelKit/foundation/RejectedPromise.h"
#include "OstrelKit/foundation/ValueDescription.h"
#include "platform/core/FatalError.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel {

template <class T>
class Promise;

namespace detail {
// What a then-handler's result turns into: a promise of U for a promise of U, a promise
// of the value otherwise, and a promise of no value (std::monostate) for void.
template <class R>
struct ThenResult {
    using Value = R;
    static constexpr bool returnsPromise = false;
};
template <class U>
struct ThenResult<std::shared_ptr<Promise<U>>> {
    using Value = U;
    static constexpr bool returnsPromise = true;
};
template <>
struct ThenResult<void> {
    using Value = std::monostate;
    static constexpr bool returnsPromise = false;
};

// Handlers of a promise of no value may leave out the argument.
template <class F, class T>
decltype(auto) invokeHandler(F& handler, const T& value) {
    if constexpr (std::is_invocable_v<F&, const T&>) {
        return handler(value);
    } else {
        static_assert(std::is_same_v<T, std::monostate> && std::is_invocable_v<F&>,
                      "a handler takes the promise's value");
        return handler();
    }
}
template <class F, class T>
using HandlerResult = decltype(invokeHandler(std::declval<F&>(), std::declval<const T&>()));
}  // namespace detail

inline constexpr const char* kPromiseLockQueueLabel = "promise_lock_queue";
inline constexpr const char* kFulfilledPromisePurposePrefix = "Fulfilled Promise (";
inline constexpr const char* kRejectedPromisePurposePrefix = "Rejected Promise (";
inline constexpr const char* kPurposeSuffix = ")";
inline constexpr const char* kChildPurposePrefix = "Child of ";
inline constexpr const char* kAndChildPurposePrefix = "Child (and) of ";
inline constexpr const char* kTransformChildPurposePrefix = "Child (transform) of ";

// The future outcome of one asynchronous job: a value of T or an error (an exception).
// It settles once; later settles are ignored. Handlers run on the execution context they
// were registered with, never inside the call that registered them or settled the
// promise. A rejection that no registered handler catches goes to
// RejectedPromise::fallbackCatchBlock with the promise's purpose. Every member may be
// called from any thread. Always held by std::shared_ptr; made by the make* functions.
template <class T>
class Promise : public std::enable_shared_from_this<Promise<T>> {
  public:
    using Value = T;
    using OnFulfilled = std::function<void(const T&)>;
    using OnRejected = std::function<void(std::exception_ptr)>;
    using Fulfill = std::function<void(T)>;
    using Reject = std::function<void(std::exception_ptr)>;
    // Settles the promise through the functions it is given; an exception it throws rejects it.
    using Work = std::function<void(const Fulfill& fulfill, const Reject& reject)>;

    class State {
      public:
        struct Fulfilled {
            T value;
        };
        struct Rejected {
            std::exception_ptr error;
        };
        struct Pending {};

        State() = default;
        static State fulfilled(T value) { return State(Fulfilled{std::move(value)}); }
        static State rejected(std::exception_ptr error) {
            return State(Rejected{std::move(error)});
        }
        static State pending() { return State(); }

        bool isPending() const { return std::holds_alternative<Pending>(storage_); }
        bool isFulfilled() const { return std::holds_alternative<Fulfilled>(storage_); }
        bool isRejected() const { return std::holds_alternative<Rejected>(storage_); }
        // The value when fulfilled, else null.
        const T* value() const {
            auto* fulfilled = std::get_if<Fulfilled>(&storage_);
            return fulfilled ? &fulfilled->value : nullptr;
        }
        // The error when rejected, else null.
        std::exception_ptr error() const {
            auto* rejected = std::get_if<Rejected>(&storage_);
            return rejected ? rejected->error : nullptr;
        }

        // "Fulfilled (<value>)", "Rejected (<error>)" or "Pending".
        std::string description() const {
            if (auto* fulfilled = value()) return "Fulfilled (" + describeValue(*fulfilled) + ")";
            if (isRejected()) return "Rejected (" + describeError(error()) + ")";
            return "Pending";
        }

      private:
        explicit State(Fulfilled fulfilled) : storage_(std::move(fulfilled)) {}
        explicit State(Rejected rejected) : storage_(std::move(rejected)) {}

        std::variant<Fulfilled, Rejected, Pending> storage_{Pending{}};
    };

    struct Callback {
        OnFulfilled onFulfilled;
        OnRejected onRejected;
        ExecutionContextRef queue;
        bool isCatchCallback;
    };

    virtual ~Promise() = default;
    Promise(const Promise&) = delete;
    Promise& operator=(const Promise&) = delete;

    // A pending promise.
    static std::shared_ptr<Promise> make(std::string purpose) {
        return std::shared_ptr<Promise>(new Promise(std::move(purpose)));
    }
    // Fulfilled at once; purpose "Fulfilled Promise (<value>)". Nothing is flushed yet.
    static std::shared_ptr<Promise> makeFulfilled(T value) {
        std::string purpose =
            kFulfilledPromisePurposePrefix + describeValue(value) + kPurposeSuffix;
        return std::shared_ptr<Promise>(
            new Promise(std::move(purpose), State::fulfilled(std::move(value))));
    }
    // Rejected at once; purpose "Rejected Promise (<error>)". The fallback hears of it only
    // when something registers without a rejection handler.
    static std::shared_ptr<Promise> makeRejected(std::exception_ptr error) {
        requireError(error);
        std::string purpose = kRejectedPromisePurposePrefix + describeError(error) + kPurposeSuffix;
        return std::shared_ptr<Promise>(
            new Promise(std::move(purpose), State::rejected(std::move(error))));
    }
    template <class E>
    requires std::derived_from<std::decay_t<E>, std::exception>
    static std::shared_ptr<Promise> makeRejected(E&& error) {
        return makeRejected(std::make_exception_ptr(std::forward<E>(error)));
    }
    // A pending promise whose work is submitted to the queue; it never runs inside this call.
    static std::shared_ptr<Promise> make(std::string purpose,
                                         const std::shared_ptr<platform::DispatchQueue>& queue,
                                         Work work) {
        auto promise = make(std::move(purpose));
        queue->async([promise, work = std::move(work)] {
            Fulfill fulfill = [promise](T value) { promise->fulfill(std::move(value)); };
            Reject reject = [promise](std::exception_ptr error) {
                promise->reject(std::move(error));
            };
            try {
                work(fulfill, reject);
            } catch (...) {
                promise->reject(std::current_exception());
            }
        });
        return promise;
    }

    const std::string& purpose() const { return purpose_; }

    // Settle from any thread. Only the first settle counts. When they return, the readers
    // already show the outcome; the handlers run later.
    void fulfill(T value) { settle(State::fulfilled(std::move(value))); }
    void reject(std::exception_ptr error) {
        requireError(error);
        settle(State::rejected(std::move(error)));
    }
    template <class E>
    requires std::derived_from<std::decay_t<E>, std::exception>
    void reject(E&& error) { reject(std::make_exception_ptr(std::forward<E>(error))); }

    // A child promise (purpose "Child of <purpose>") settled by the handler's outcome: by
    // the promise it returns, or with the value it returns (no value for void). A handler
    // that throws, or a rejection of this promise, rejects the child. The child is
    // registered on this promise before then() returns, so a rejection that comes at once
    // still counts as caught here.
    template <class F>
    auto then(ExecutionContextRef on, F handler) {
        using Traits = detail::ThenResult<detail::HandlerResult<F, T>>;
        using U = typename Traits::Value;
        auto child = Promise<U>::make(kChildPurposePrefix + purpose_);
        typename Promise<U>::Reject reject = [child](std::exception_ptr error) {
            child->reject(std::move(error));
        };
        registerCallback(
            on,
            [on, handler = std::move(handler), child, reject](const T& value) mutable {
                if constexpr (Traits::returnsPromise) {
                    std::shared_ptr<Promise<U>> next;
                    try {
                        next = detail::invokeHandler(handler, value);
                    } catch (...) {
                        child->reject(std::current_exception());
                        return;
                    }
                    if (!next) platform::fatalError("A then handler returned no promise");
                    next->then(
                        on, [child](const U& result) { child->fulfill(result); }, reject);
                } else {
                    try {
                        if constexpr (std::is_void_v<detail::HandlerResult<F, T>>) {
                            detail::invokeHandler(handler, value);
                            child->fulfill(std::monostate{});
                        } else {
                            child->fulfill(detail::invokeHandler(handler, value));
                        }
                    } catch (...) {
                        child->reject(std::current_exception());
                    }
                }
            },
            reject);
        return child;
    }

    // Registers handlers (either may be empty) and returns this promise.
    std::shared_ptr<Promise> then(ExecutionContextRef on, OnFulfilled onFulfilled,
                                  OnRejected onRejected) {
        registerCallback(std::move(on), std::move(onFulfilled), std::move(onRejected));
        return this->shared_from_this();
    }

    // Registers a rejection handler and returns this promise.
    std::shared_ptr<Promise> catchError(ExecutionContextRef on, OnRejected onRejected) {
        registerCallback(std::move(on), nullptr, std::move(onRejected));
        return this->shared_from_this();
    }

    // A child (purpose "Child (and) of <purpose>") fulfilled with (value, other).
    template <class V>
    std::shared_ptr<Promise<std::pair<T, V>>> andValue(V other, ExecutionContextRef on) {
        auto child = Promise<std::pair<T, V>>::make(kAndChildPurposePrefix + purpose_);
        then(on, [child, other](const T& value) {
            child->fulfill({value, other});
        })->catchError(on, [child](std::exception_ptr error) { child->reject(error); });
        return child;
    }

    // A child (purpose "Child (transform) of <purpose>") fulfilled with the given value once
    // this promise is fulfilled.
    template <class V>
    std::shared_ptr<Promise<V>> transform(V to, ExecutionContextRef on) {
        auto child = Promise<V>::make(kTransformChildPurposePrefix + purpose_);
        then(on, [child, to](const T&) {
            child->fulfill(to);
        })->catchError(on, [child](std::exception_ptr error) { child->reject(error); });
        return child;
    }

    // Snapshots of the outcome so far.
    State state() const {
        return lockQueue_->sync([this] { return state_; });
    }
    bool isPending() const {
        return lockQueue_->sync([this] { return state_.isPending(); });
    }
    bool isFulfilled() const {
        return lockQueue_->sync([this] { return state_.isFulfilled(); });
    }
    bool isRejected() const {
        return lockQueue_->sync([this] { return state_.isRejected(); });
    }
    // The fulfilled value, else absent.
    std::optional<T> value() const {
        return lockQueue_->sync([this] {
            auto* value = state_.value();
            return value ? std::optional<T>(*value) : std::nullopt;
        });
    }
    // The rejection error, else null.
    std::exception_ptr error() const {
        return lockQueue_->sync([this] { return state_.error(); });
    }

  protected:
    explicit Promise(std::string purpose) : purpose_(std::move(purpose)) {}
    // Born settled: there is no settle of its own for the fallback to hear about.
    Promise(std::string purpose, State state)
        : state_(std::move(state)), purpose_(std::move(purpose)), settleReported_(true) {}

  private:
    template <class>
    friend class Promise;

    struct Registration {
        Callback callback;
        // Came after the promise was settled: a registration the fallback judges on its own.
        bool afterSettle;
    };

    static void requireError(const std::exception_ptr& error) {
        if (!error) platform::fatalError("A promise is rejected with an error");
    }

    void registerCallback(ExecutionContextRef on, OnFulfilled onFulfilled, OnRejected onRejected) {
        const bool isCatchCallback = static_cast<bool>(onRejected);
        Callback callback{
            onFulfilled ? std::move(onFulfilled) : OnFulfilled([](const T&) {}),
            onRejected ? std::move(onRejected) : OnRejected([](const std::exception_ptr&) {}),
            std::move(on), isCatchCallback};
        auto self = this->shared_from_this();
        lockQueue_->async([self, callback = std::move(callback)]() mutable {
            const bool afterSettle = !self->state_.isPending();
            self->callbacks_.push_back({std::move(callback), afterSettle});
        });
        flushCallbacks();
    }

    void settle(State final) {
        const bool settled = lockQueue_->sync([&] {
            if (!state_.isPending()) return false;
            state_ = std::move(final);
            return true;
        });
        if (settled) flushCallbacks();
    }

    void flushCallbacks() {
        auto self = this->shared_from_this();
        lockQueue_->async([self] { self->flushOnLockQueue(); });
    }

    // Runs on the lock queue. Hands every waiting callback to its context and tells the
    // fallback of each uncaught rejection: once for the settle when no callback registered
    // before it catches, and once per later registration without a rejection handler.
    // Judging each registration on its own keeps a catch handler that raced with the settle
    // from being reported, and a rejection from being reported twice.
    void flushOnLockQueue() {
        if (state_.isPending()) return;
        std::size_t uncaught = 0;
        if (!settleReported_) {
            settleReported_ = true;
            const bool caught = std::any_of(callbacks_.begin(), callbacks_.end(), [](auto& entry) {
                return !entry.afterSettle && entry.callback.isCatchCallback;
            });
            if (!caught) ++uncaught;
        }
        if (const T* value = state_.value()) {
            for (auto& entry : callbacks_) {
                entry.callback.queue.execute(
                    [handler = entry.callback.onFulfilled, value = *value] { handler(value); });
            }
            callbacks_.clear();
            return;
        }
        const std::exception_ptr error = state_.error();
        for (auto& entry : callbacks_) {
            entry.callback.queue.execute(
                [handler = entry.callback.onRejected, error] { handler(error); });
            if (entry.afterSettle && !entry.callback.isCatchCallback) ++uncaught;
        }
        callbacks_.clear();
        if (uncaught == 0) return;
        if (auto fallback = RejectedPromise::fallbackCatchBlock()) {
            for (std::size_t i = 0; i < uncaught; ++i) fallback(purpose_, error);
        }
    }

    State state_;
    const std::shared_ptr<platform::DispatchQueue> lockQueue_ =
        std::make_shared<platform::DispatchQueue>(kPromiseLockQueueLabel,
                                                  platform::DispatchQoS::userInitiated);
    std::vector<Registration> callbacks_;
    const std::string purpose_;
    bool settleReported_ = false;
};

}  // namespace ostrel
