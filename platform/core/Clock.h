#pragma once

#include <functional>

#include "platform/core/Date.h"

namespace platform {

// The process clock. Everything that needs "now" reads it through here, so tests can
// fix time with testing::FakeClock. Safe to call from any thread.
class Clock {
  public:
    using Source = std::function<Date()>;

    static Date now();
    // Replaces the source of now(); an empty source restores the system clock.
    // Returns the previous source.
    static Source setSource(Source source);
};

}  // namespace platform
