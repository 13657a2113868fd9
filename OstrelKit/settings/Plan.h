#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/coding/Coding.h"

namespace ostrel {

// The fasting plans the app offers, stored by their raw values 1...12.
class Plan {
  public:
    enum Value {
        manual = 1,
        leangains,
        leangainsPlus,
        easyStart,
        weekly,
        daily,
        fastingGoal,
        skipBreakfast,
        warriorDiet,
        omad,
        flexibleLight,
        flexibleAdvanced
    };
    static constexpr const char* kCodingTypeName = "Plan";

    constexpr Plan(Value value) : value_(value) {}       // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }  // NOLINT

    // The plan for 1...12; none for any other integer.
    static std::optional<Plan> fromRawValue(int rawValue);
    constexpr int rawValue() const { return static_cast<int>(value_); }
    // All twelve plans in declared order, manual first.
    static const std::vector<Plan>& allCases();
    // True for the six plans the app ships ready-made.
    bool isPredefined() const;

    // A single integer, the raw value; decoding another integer is a data-corrupted error.
    void encode(platform::Encoder& encoder) const;
    static Plan decode(platform::Decoder& decoder);

  private:
    Value value_;
};

// Whether the app moves between eating and fasting by itself or waits for the user.
// Stored only as its raw value, by the settings.
class PlanControlMode {
  public:
    // `auto` is a keyword, hence the trailing underscore.
    enum Value { auto_ = 0, manual = 1 };

    constexpr PlanControlMode(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }        // NOLINT

    // auto for 0, manual for 1, none otherwise.
    static std::optional<PlanControlMode> fromRawValue(int rawValue);
    constexpr int rawValue() const { return static_cast<int>(value_); }
    // auto, manual.
    static const std::vector<PlanControlMode>& allCases();

  private:
    Value value_;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::Plan> {
    std::size_t operator()(ostrel::Plan plan) const noexcept {
        return std::hash<int>()(plan.rawValue());
    }
};
template <>
struct std::hash<ostrel::PlanControlMode> {
    std::size_t operator()(ostrel::PlanControlMode mode) const noexcept {
        return std::hash<int>()(mode.rawValue());
    }
};
