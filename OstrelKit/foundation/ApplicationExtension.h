#pragma once

// The `ol` namespace accessor: the framework's additions to platform types live under it,
// out of the platform type's own member list. ol(value) wraps a copy of the value;
// ApplicationExtension<T> holds the static members. Nothing done through a wrapper changes
// the wrapped value.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Date.h"

namespace ostrel {

template <class Base>
struct ApplicationExtension {
    explicit ApplicationExtension(Base value) : base(std::move(value)) {}
    const Base base;
};

// The members where the wrapped value is a date; "the calendar" is Calendar::current().
template <>
struct ApplicationExtension<platform::Date> {
    explicit ApplicationExtension(platform::Date value) : base(value) {}
    const platform::Date base;

    // A time of day: the calendar's date of components holding only hour h, minute m and
    // second 0 (so 1 January of year 1); now when the calendar forms none.
    static platform::Date with(int h, int m);
    // Absolute time: durationH × 3600 seconds later or earlier.
    platform::Date plus(double durationH) const;
    platform::Date minus(double durationH) const;
    // The calendar's start of base's day.
    platform::Date startOfDay() const;
    // Today at base's hour, minute and second; none when the calendar forms none.
    std::optional<platform::Date> convertToToday() const;
    // base moved by the current zone's offset from GMT at base; now when none can be formed.
    platform::Date localDate() const;
    // The short time in the user's locale.
    std::string localizedTimeString() const;
    // Whether base's time of day is strictly earlier than the other date's; false when the
    // calendar gives no time for either.
    bool timeIsEarlerThanTimeFrom(platform::Date date) const;
    // Every day from lower to upper at lower's time of day, in a new Gregorian calendar.
    static std::vector<platform::Date> obtainDates(platform::Date lower, platform::Date upper);
};

template <class T>
ApplicationExtension<T> ol(const T& value) {
    return ApplicationExtension<T>(value);
}

}  // namespace ostrel
