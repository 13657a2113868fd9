#pragma once

#include <optional>
#include <string>

#include "platform/coding/Coding.h"

namespace ostrel {

// How long an eating window is meant to last: a number of hours, or open until closed.
// A plain value; the hours are checked only when a stored type is read.
class WindowType {
  public:
    static constexpr const char* kTypeNameKey = "typeName";
    static constexpr const char* kDurationInHoursKey = "durationInHours";
    static constexpr const char* kTimedName = "timed";
    static constexpr const char* kFlexibleName = "flexible";
    static constexpr const char* kInvalidDurationMessage =
        "Invalid Timed Window duration (expected some number of hours)";
    static constexpr const char* kInvalidNameMessage = "Invalid WindowType name";
    // The longest timed type a stored record may hold: 20 hours.
    static constexpr double kMaximumStoredSeconds = 72000;

    static WindowType timed(double hours) { return WindowType(hours); }
    static WindowType flexible() { return WindowType(std::nullopt); }

    bool isTimed() const { return hours_.has_value(); }
    bool isFlexible() const { return !hours_.has_value(); }
    // The hours of a timed type; none for flexible.
    std::optional<double> hours() const { return hours_; }

    // Whether a stored record of this type reads back: flexible, or 0...20 hours.
    bool isStorable() const;

    // Timed values compare their hours as doubles (so NaN hours equal nothing).
    bool operator==(const WindowType& other) const {
        if (isFlexible() || other.isFlexible()) return isFlexible() == other.isFlexible();
        return *hours_ == *other.hours_;
    }

    // "Flexible window", or "16.0 hour window".
    std::string description() const;
    // The enumeration's default text: "flexible", or "timed(hours: 16.0)".
    std::string caseDescription() const;

    // {"typeName": "flexible"} or {"typeName": "timed", "durationInHours": h}. Encoding
    // writes whatever it holds; decoding accepts only 0...20 hours.
    void encode(platform::Encoder& encoder) const;
    static WindowType decode(platform::Decoder& decoder);

  private:
    explicit WindowType(std::optional<double> hours) : hours_(hours) {}

    std::optional<double> hours_;
};

}  // namespace ostrel
