#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DaysInPast.h"
#include "platform/core/Date.h"

namespace ostrel {

// The span of past days the weight graph shows, stored by its raw text: "week" ... "max", or
// "custom:<start>-<end>" with both days in the "dd/MMM/yyyy" form of the current locale.
class DateRange {
  public:
    enum class Kind { week, month, threeMonth, sixMonth, year, max, custom };

    explicit DateRange(Kind kind);
    static DateRange custom(platform::Date startDate, platform::Date endDate);

    Kind kind() const { return kind_; }
    // The dates of a custom range; distant past and future for the others.
    platform::Date startDate() const { return startDate_; }
    platform::Date endDate() const { return endDate_; }

    // The six plain ranges, then a custom one from the distant past to the distant future
    // that stands for the custom option.
    static std::vector<DateRange> allCases();

    std::string rawValue() const;
    // None for any text that is not a raw value, also a custom text written under a locale
    // whose month names differ.
    static std::optional<DateRange> fromRawValue(const std::string& text);

    // The localised option title; the custom one ends with "...".
    std::string displayText() const;
    DaysInPast daysInPast(platform::Date referenceDate) const;

    // Compares the kinds only: every custom range equals the custom option.
    bool operator==(const DateRange& other) const { return kind_ == other.kind_; }

  private:
    DateRange(Kind kind, platform::Date startDate, platform::Date endDate)
        : kind_(kind), startDate_(startDate), endDate_(endDate) {}

    Kind kind_;
    platform::Date startDate_;
    platform::Date endDate_;
};

}  // namespace ostrel
