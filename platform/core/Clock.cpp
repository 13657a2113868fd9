#include "platform/core/Clock.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// Never destroyed: work on queues may still read the clock while the process exits.
std::mutex& clockMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}

Clock::Source& clockSource() {
    static auto& source = *new Clock::Source;
    return source;
}

}  // namespace

Date Clock::now() {
    {
        std::lock_guard lock(clockMutex());
        if (const auto& source = clockSource()) return source();
    }
    const auto since1970 =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    return Date::fromTimeIntervalSince1970(since1970.count());
}

Clock::Source Clock::setSource(Source source) {
    std::lock_guard lock(clockMutex());
    return std::exchange(clockSource(), std::move(source));
}

}  // namespace platform
