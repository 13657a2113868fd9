#pragma once

#include <utility>

#include "platform/core/Date.h"

namespace ostrel {

// The past days a weight query covers: from midnight `days` days before the reference day
// on to the present (specific), from midnight `start` days before it to midnight `end` days
// before it (range; start is the larger for a forward range), or all data (max).
class DaysInPast {
  public:
    enum class Kind { specific, range, max };

    static DaysInPast specific(int days) { return DaysInPast(Kind::specific, days, 0); }
    static DaysInPast range(int start, int end) { return DaysInPast(Kind::range, start, end); }
    static DaysInPast max() { return DaysInPast(Kind::max, 0, 0); }

    Kind kind() const { return kind_; }
    // The count of specific, or the start of range; 0 for max.
    int days() const { return first_; }
    int start() const { return first_; }
    // The end of range; 0 otherwise.
    int end() const { return second_; }

    bool isMax() const { return kind_ == Kind::max; }

    // (start, end), both first moments of calendar days counted back from the reference
    // day; specific runs to the distant future, max from the distant past to the distant future.
    std::pair<platform::Date, platform::Date> dateRange(platform::Date referenceDate) const;
    // start <= date <= end, both ends included.
    bool includes(platform::Date date, platform::Date referenceDate) const;

    bool operator==(const DaysInPast&) const = default;

  private:
    DaysInPast(Kind kind, int first, int second) : kind_(kind), first_(first), second_(second) {}

    Kind kind_;
    int first_;
    int second_;
};

}  // namespace ostrel
