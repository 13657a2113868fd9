/*
 * Serves Clock readings from an atomic value, so one thread can move the time while others read.
 */
#include "platform/testing/FakeClock.h"

namespace platform::testing {

FakeClock::FakeClock(Date now) : now_(now.timeIntervalSinceReferenceDate()) {
    previous_ = Clock::setSource([this] { return this->now(); });
}

FakeClock::~FakeClock() { Clock::setSource(std::move(previous_)); }

}  // namespace platform::testing
