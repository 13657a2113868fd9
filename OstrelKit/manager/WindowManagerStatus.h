#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/core/Date.h"

namespace ostrel {

// Whether the user is eating or fasting at some moment, since when and until when. A
// snapshot: nothing keeps it up to date (WindowManager::currentStatus makes a new one).
class WindowManagerStatus {
  public:
    class Mode {
      public:
        enum Value { fasting, eatingWindow };

        constexpr Mode(Value value) : value_(value) {}       // NOLINT: used like the enum
        constexpr operator Value() const { return value_; }  // NOLINT

        // Seconds: 7 days of fasting, 20 hours of eating.
        double maximumPossibleDuration() const;
        // Seconds: 24 hours of fasting, 10 hours of eating.
        double recommendedMaximumDuration() const;

      private:
        Value value_;
    };

    WindowManagerStatus(Mode mode, platform::Date startTime, std::optional<platform::Date> endTime)
        : mode_(mode), startTime_(startTime), endTime_(endTime) {}

    Mode mode() const { return mode_; }
    platform::Date startTime() const { return startTime_; }
    // None when no end is known.
    std::optional<platform::Date> endTime() const { return endTime_; }
    // End minus start in seconds (negative for an end before the start); none without an end.
    std::optional<double> knownDuration() const;

  private:
    Mode mode_;
    platform::Date startTime_;
    std::optional<platform::Date> endTime_;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::WindowManagerStatus::Mode> {
    std::size_t operator()(ostrel::WindowManagerStatus::Mode mode) const noexcept {
        return std::hash<int>()(static_cast<int>(mode));
    }
};
