#pragma once

// The choices the settings store by raw value. The raw values are the stored format shared
// with the app, so they never change.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/Date.h"

namespace ostrel {

class Window;

// The kind of the basic eating window; stored as 0 or 1.
class BasicWindowScheduleType {
  public:
    enum Value { timed = 0, flexible = 1 };

    constexpr BasicWindowScheduleType(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }                // NOLINT

    // timed for 0, flexible for 1, none otherwise.
    static std::optional<BasicWindowScheduleType> fromRawValue(int rawValue);
    constexpr int rawValue() const { return static_cast<int>(value_); }

  private:
    Value value_;
};

// What the history of eating windows shows for each window.
class WindowHistoryDisplayMode {
  public:
    enum Value { windowDuration, fastingDuration };
    static constexpr const char* kWindowDurationRawValue = "windowDuration";
    static constexpr const char* kFastingDurationRawValue = "fastingDuration";

    // The length of the fast after a window, in seconds, measured up to the reference date;
    // none when the window has no end or the fast lasts 7 days or more. The window manager
    // installs its own; until then no window has a fast.
    using FastDurationProvider =
        std::function<std::optional<double>(const Window&, platform::Date)>;

    constexpr WindowHistoryDisplayMode(Value value)
        : value_(value) {}                               // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }  // NOLINT

    // Exact, case-sensitive match of the raw texts; none otherwise.
    static std::optional<WindowHistoryDisplayMode> fromRawValue(std::string_view rawValue);
    std::string_view rawValue() const;

    // The longest duration the history's scale shows: 10 hours for windows, 24 for fasts.
    double maxHours() const;

    // Replaces the fast-length source; an empty function restores "no fast". Any thread.
    static void setFastDurationProvider(FastDurationProvider provider);
    // The fast-length source installed last; empty when there is none. Any thread.
    static FastDurationProvider fastDurationProvider();

  private:
    Value value_;
};

// An on/off switch stored as "enabled" or "disabled".
class BooleanOption {
  public:
    enum Value { enabled, disabled };
    static constexpr const char* kEnabledRawValue = "enabled";
    static constexpr const char* kDisabledRawValue = "disabled";

    constexpr BooleanOption(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }      // NOLINT

    static std::optional<BooleanOption> fromRawValue(std::string_view rawValue);
    std::string_view rawValue() const;
    bool booleanValue() const { return value_ == enabled; }
    static BooleanOption from(bool value) { return value ? enabled : disabled; }

  private:
    Value value_;
};

// The fasting plan of the setting activeFastingPlan.
class FastingPlan {
  public:
    enum Value {
        easyStartDiet,
        skipBreakfast,
        leangainsDiet,
        leangainsDietPlus,
        theWarriorDiet,
        omadDiet
    };

    constexpr FastingPlan(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }    // NOLINT

    static std::optional<FastingPlan> fromRawValue(std::string_view rawValue);
    std::string_view rawValue() const;

  private:
    Value value_;
};

}  // namespace ostrel

// The string-valued options hash as their raw text does; the others by case.
template <>
struct std::hash<ostrel::BasicWindowScheduleType> {
    std::size_t operator()(ostrel::BasicWindowScheduleType type) const noexcept {
        return std::hash<int>()(type.rawValue());
    }
};
template <>
struct std::hash<ostrel::WindowHistoryDisplayMode> {
    std::size_t operator()(ostrel::WindowHistoryDisplayMode mode) const noexcept {
        return std::hash<std::string_view>()(mode.rawValue());
    }
};
template <>
struct std::hash<ostrel::BooleanOption> {
    std::size_t operator()(ostrel::BooleanOption option) const noexcept {
        return std::hash<std::string_view>()(option.rawValue());
    }
};
