#include "OstrelApp/MainQueueWait.h"

#include <chrono>

#include "OstrelApp/CommandErrors.h"
#include "platform/dispatch/DispatchQueue.h"

namespace ostrel::app {

namespace {

constexpr auto kLongestWait = std::chrono::seconds(60);
constexpr auto kServeStep = std::chrono::milliseconds(100);

}  // namespace

void serveMainQueueUntil(const std::function<bool()>& done, const std::string& what) {
    const auto& main = platform::DispatchQueue::main();
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw CommandFailure(what + " gave no answer");
        main->drainOne(kServeStep);
    }
    // What the answer queued behind it (the access callback after a completion) runs too.
    main->drainAll();
}

}  // namespace ostrel::app
