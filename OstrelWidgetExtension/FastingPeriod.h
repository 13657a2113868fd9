#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::widget {

// The twelve stages of a fast the body-status card shows, by hours since the fast began.
// The hours come from the framework's one table, shared with FastingTimeline.
class FastingPeriod {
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

    constexpr FastingPeriod(Value value) : value_(value) {}  // NOLINT: used like the enum
    constexpr operator Value() const { return value_; }      // NOLINT

    // period1 to period12.
    static const std::vector<FastingPeriod>& allCases();
    // The stage whose matching range holds the hours, searched from the last stage so a shared
    // bound goes to the later one; none below 0, above 168 or for NaN.
    static std::optional<FastingPeriod> forHours(double hours);

    // The asset name of the stage's picture ("7296hours").
    std::string imageName() const;
    // The key of the stage's title in the string tables.
    std::string titleKey() const;
    // The localised title from the main bundle.
    std::string title() const;
    // The range of hours the card prints, lower and upper bound.
    std::pair<double, double> displayHours() const;
    // "72-120", or one number when both bounds are equal ("12").
    std::string hoursText() const;
    // "4.5" for a fraction, "24" for a whole number; a point as separator in every locale.
    static std::string formatHours(double hours);

  private:
    Value value_;
};

}  // namespace ostrel::widget

template <>
struct std::hash<ostrel::widget::FastingPeriod> {
    std::size_t operator()(ostrel::widget::FastingPeriod period) const noexcept {
        return std::hash<int>()(
            static_cast<int>(static_cast<ostrel::widget::FastingPeriod::Value>(period)));
    }
};
