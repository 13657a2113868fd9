#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"

namespace platform {
class Encoder;
class Decoder;
}  // namespace platform

namespace ostrel {

// A weekday. Its raw value is the calendar's weekday number, 1 = Sunday ... 7 = Saturday;
// settings store that number, JSON records the English name ("Monday"). Everything that
// depends on the week reads Calendar::current() at the call.
class DayOfWeek {
  public:
    enum class Case : int { sunday = 1, monday, tuesday, wednesday, thursday, friday, saturday };

    static const DayOfWeek sunday, monday, tuesday, wednesday, thursday, friday, saturday;
    static constexpr const char* kCodingTypeName = "DayOfWeek";

    constexpr DayOfWeek(Case value) : value_(value) {}  // NOLINT: a day converts from its case

    // None outside 1...7.
    static std::optional<DayOfWeek> fromRawValue(int rawValue);
    constexpr int rawValue() const { return static_cast<int>(value_); }
    constexpr Case value() const { return value_; }

    // The following day; Saturday is followed by Sunday.
    DayOfWeek next() const;
    // next applied count times (count >= 0; a negative count gives the day itself).
    DayOfWeek offset(int count) const;

    // The day whose number is the current calendar's first weekday; Sunday when out of range.
    static DayOfWeek systemDefaultFirstDayInWeek();
    // Sunday ... Saturday when the current first weekday is 1, else Monday ... Sunday.
    static std::vector<DayOfWeek> allCases();
    // The 1-based position of the day in the current calendar's week.
    int localizedDayInWeek() const;
    // The day at position n of the current week; ends the process when n is outside 1...7.
    static DayOfWeek forDayInWeek(int n);
    // The date's weekday in the current calendar.
    static DayOfWeek forDate(platform::Date date);
    // The full weekday name in the user's locale ("Montag").
    std::string localizedName() const;

    // Codable: the English name; decoding anything else throws a data-corrupted DecodingError.
    void encode(platform::Encoder& encoder) const;
    static DayOfWeek decode(platform::Decoder& decoder);
    // "Sunday" ... "Saturday", whatever the locale.
    const char* englishName() const;

    constexpr bool operator==(const DayOfWeek&) const = default;
    constexpr auto operator<=>(const DayOfWeek&) const = default;

  private:
    Case value_;
};

inline constexpr DayOfWeek DayOfWeek::sunday{Case::sunday};
inline constexpr DayOfWeek DayOfWeek::monday{Case::monday};
inline constexpr DayOfWeek DayOfWeek::tuesday{Case::tuesday};
inline constexpr DayOfWeek DayOfWeek::wednesday{Case::wednesday};
inline constexpr DayOfWeek DayOfWeek::thursday{Case::thursday};
inline constexpr DayOfWeek DayOfWeek::friday{Case::friday};
inline constexpr DayOfWeek DayOfWeek::saturday{Case::saturday};

}  // namespace ostrel

template <>
struct std::hash<ostrel::DayOfWeek> {
    std::size_t operator()(const ostrel::DayOfWeek& day) const noexcept {
        return std::hash<int>()(day.rawValue());
    }
};
