#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateComponents.h"
#include "platform/i18n/Locale.h"

namespace platform {

// Writes a length of time in calendar units ("10h 15m", "1 hr") through ICU's measure
// formats. A new formatter takes the current locale; units are days, hours, minutes and
// seconds. Not safe to share between threads while mutated.
class DateComponentsFormatter {
  public:
    // `short` is a keyword, hence the trailing underscore.
    enum class UnitsStyle {
        positional,   // "10:15"
        abbreviated,  // "10h 15m"
        short_,       // "10 hr, 15 min"
        full,         // "10 hours, 15 minutes"
        brief         // the short labels ("hr", "min")
    };
    // Which zero-valued units are left out; combine with |. `default_` drops every zero unit
    // in the labelled styles and keeps them in the positional one.
    enum ZeroFormattingBehavior : unsigned {
        default_ = 0,
        dropLeading = 1,
        dropMiddle = 2,
        dropTrailing = 4,
        dropAll = dropLeading | dropMiddle | dropTrailing,
    };

    DateComponentsFormatter();

    // The units to write, any order; an empty list (the default) allows days to seconds.
    // Other components are ignored.
    void setAllowedUnits(std::vector<Calendar::Component> units);
    void setUnitsStyle(UnitsStyle style) { unitsStyle_ = style; }
    UnitsStyle unitsStyle() const { return unitsStyle_; }
    void setZeroFormattingBehavior(unsigned behavior) { zeroFormattingBehavior_ = behavior; }
    const Locale& locale() const { return locale_; }
    void setLocale(Locale locale) { locale_ = std::move(locale); }

    // The interval in seconds spread over the allowed units, largest first, the smallest
    // unit truncated toward zero; a negative interval carries its sign on the first unit
    // written. When every unit drops out, the smallest one is written as 0. None for a
    // value that is not finite or beyond about thirty million years.
    std::optional<std::string> string(double timeInterval) const;
    // The same for the days, hours, minutes and seconds present in the components.
    std::optional<std::string> string(const DateComponents& components) const;

    // The label this style writes beside the value of the unit in this locale, without the
    // number or the spacing around it ("hr" for 1 hour, brief, English). None for the
    // positional style and for a unit other than days to seconds.
    std::optional<std::string> unitLabel(Calendar::Component unit, std::int64_t value) const;

  private:
    std::optional<std::string> format(std::int64_t seconds) const;

    std::vector<Calendar::Component> allowedUnits_;
    UnitsStyle unitsStyle_ = UnitsStyle::positional;
    unsigned zeroFormattingBehavior_ = default_;
    Locale locale_;
};

}  // namespace platform
