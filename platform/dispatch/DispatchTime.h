#pragma once

#include <chrono>

namespace platform {

// A point on the monotonic clock, for delays and timeouts. Not the wall clock: Date and
// Clock are for that; a delay keeps its length when the wall clock is changed.
class DispatchTime {
  public:
    using Clock = std::chrono::steady_clock;

    constexpr DispatchTime() = default;
    constexpr explicit DispatchTime(Clock::time_point point) : point_(point) {}

    static DispatchTime now() { return DispatchTime(Clock::now()); }
    // Later than any deadline a program will reach: a wait with it never times out.
    static constexpr DispatchTime distantFuture() { return DispatchTime(Clock::time_point::max()); }

    constexpr Clock::time_point timePoint() const { return point_; }

    // Moved by a number of seconds; saturates at the ends of the clock, so a huge delay
    // means never rather than an overflow.
    friend DispatchTime operator+(DispatchTime time, double seconds) {
        using Seconds = std::chrono::duration<double>;
        // In doubles: the distance to an end may not fit the clock's own integer.
        const double at = Seconds(time.point_.time_since_epoch()).count();
        const double toMax = Seconds(Clock::duration::max()).count() - at;
        const double toMin = at - Seconds(Clock::duration::min()).count();
        if (!(seconds < toMax - 1.0)) return distantFuture();
        if (seconds <= 1.0 - toMin) return DispatchTime(Clock::time_point::min());
        return DispatchTime(time.point_ +
                            std::chrono::duration_cast<Clock::duration>(Seconds(seconds)));
    }
    friend DispatchTime operator+(DispatchTime time, Clock::duration offset) {
        if (time.point_ == Clock::time_point::max()) return time;
        return DispatchTime(time.point_ + offset);
    }

    constexpr auto operator<=>(const DispatchTime&) const = default;

  private:
    Clock::time_point point_{};
};

// What a timed wait reports.
enum class DispatchTimeoutResult { success, timedOut };

}  // namespace platform
