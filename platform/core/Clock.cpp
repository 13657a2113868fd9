#include "platform/core/Clock.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}

Clock::Source& clockSource() {
    static Clock::Source source;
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
