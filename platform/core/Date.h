#pragma once

#include <compare>
#include <string>

namespace platform {

// A point in time: seconds since 2001-01-01 00:00:00 UTC. Compared exactly, as a double.
class Date {
  public:
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double kTimeIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double timeIntervalSinceReferenceDate)
        : seconds_(timeIntervalSinceReferenceDate) {}

    // The current time of the process clock (see Clock.h), never the OS clock directly.
    static Date now();
    static constexpr Date fromTimeIntervalSince1970(double seconds) {
        return Date(seconds - kTimeIntervalBetween1970AndReferenceDate);
    }
    // Year 1 and year 4001, as the platform defines them.
    static constexpr Date distantPast() { return Date(-63114076800.0); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }

    constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr double timeIntervalSince1970() const {
        return seconds_ + kTimeIntervalBetween1970AndReferenceDate;
    }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

    // "2001-01-01 00:00:00 +0000", the platform's description of a date.
    std::string description() const;

  private:
    double seconds_ = 0;
};

}  // namespace platform
