#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "OstrelKit/schedules/FastingHours.h"

namespace ostrel {

// The twelve stages of a fast, by hours since the fast began.
class FastingTimeline {
  public:
    enum Value {
        period1,
        period2,
        period3,
        period4,
        period5,
        period6,
        period7,
        period8,
        period9,
        period10,
        period11,
        period12
    };

    constexpr FastingTimeline(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }        // NOLINT

    // The stages in declared order, period1 first.
    static const std::vector<FastingTimeline>& allCases();

    // The hours that belong to this stage; consecutive ranges covering 0...168.
    FastingHoursRange containsPeriod() const;
    // The stage's own span of hours; may overlap its neighbours.
    FastingHoursRange period() const;

    // The stage whose containsPeriod holds the hours (a shared bound belongs to the later
    // stage); none below 0, above 168 or for NaN.
    static std::optional<FastingTimeline> obtainTimeline(double fastingHours);

  private:
    Value value_;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::FastingTimeline> {
    std::size_t operator()(ostrel::FastingTimeline timeline) const noexcept {
        return std::hash<int>()(
            static_cast<int>(static_cast<ostrel::FastingTimeline::Value>(timeline)));
    }
};
