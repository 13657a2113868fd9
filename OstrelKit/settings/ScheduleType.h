#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/coding/Coding.h"

namespace ostrel {

// The kind of a schedule. Never stored itself.
class ScheduleType {
  public:
    // Whether a schedule repeats; stored by a setting and coded as its raw text.
    class RepeatStrategy {
      public:
        enum Value { single, repeating };
        static constexpr const char* kSingleRawValue = "single";
        static constexpr const char* kRepeatingRawValue = "repeating";
        static constexpr const char* kCodingTypeName = "RepeatStrategy";

        constexpr RepeatStrategy(Value value) : value_(value) {}  // NOLINT: used like the enum
        constexpr operator Value() const { return value_; }       // NOLINT

        // Exact match of "single" or "repeating"; none otherwise.
        static std::optional<RepeatStrategy> fromRawValue(std::string_view rawValue);
        std::string_view rawValue() const;

        // A single text value; an unknown text is a data-corrupted error.
        void encode(platform::Encoder& encoder) const;
        static RepeatStrategy decode(platform::Decoder& decoder);

      private:
        Value value_;
    };

    enum class Kind { fastingGoal, single, daily, weekly, fastingPlan };

    static ScheduleType fastingGoal(RepeatStrategy strategy) {
        return {Kind::fastingGoal, strategy};
    }
    static ScheduleType single() { return {Kind::single, RepeatStrategy::single}; }
    static ScheduleType daily() { return {Kind::daily, RepeatStrategy::repeating}; }
    static ScheduleType weekly() { return {Kind::weekly, RepeatStrategy::repeating}; }
    static ScheduleType fastingPlan() { return {Kind::fastingPlan, RepeatStrategy::repeating}; }

    Kind kind() const { return kind_; }
    // The payload of fastingGoal; single for single; repeating for the others.
    RepeatStrategy repeatStrategy() const { return strategy_; }
    // True for fastingGoal and fastingPlan.
    bool isAffectedByPreviousWindows() const {
        return kind_ == Kind::fastingGoal || kind_ == Kind::fastingPlan;
    }

    bool operator==(const ScheduleType& other) const {
        return kind_ == other.kind_ && (kind_ != Kind::fastingGoal || strategy_ == other.strategy_);
    }

  private:
    ScheduleType(Kind kind, RepeatStrategy strategy) : kind_(kind), strategy_(strategy) {}

    Kind kind_;
    RepeatStrategy strategy_;
};

}  // namespace ostrel

// Hashes as its raw text does, like the other string-valued options.
template <>
struct std::hash<ostrel::ScheduleType::RepeatStrategy> {
    std::size_t operator()(ostrel::ScheduleType::RepeatStrategy strategy) const noexcept {
        return std::hash<std::string_view>()(strategy.rawValue());
    }
};
