#pragma once

#include <atomic>

#include "platform/core/Clock.h"

namespace platform::testing {

// Fixes Clock::now() for the lifetime of the object; restores the previous source after.
class FakeClock {
  public:
    explicit FakeClock(Date now);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void set(Date now) { now_.store(now.timeIntervalSinceReferenceDate()); }
    void advance(double seconds) { set(Date(now_.load() + seconds)); }
    Date now() const { return Date(now_.load()); }

  private:
    std::atomic<double> now_;
    Clock::Source previous_;
};

}  // namespace platform::testing
