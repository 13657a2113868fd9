#pragma once

#include <cstdint>

#include "platform/core/Date.h"
#include "platform/i18n/Calendar.h"

namespace ostrel {

// The current calendar taken once for one pass of the weight chart, table or moving average,
// so that every day of the pass is measured in one zone. A value for one thread.
class DayCalendar {
  public:
    DayCalendar() : calendar_(platform::Calendar::current()) {}

    // 00:00 of the date's day (the first moment after a skipped midnight); the date itself
    // when the calendar forms none.
    platform::Date midnight(platform::Date date) const;
    // The first moment of the calendar day n days before the reference day (after it for
    // negative n), whatever time that day starts; the reference day's midnight when the
    // calendar forms none.
    platform::Date dayStart(std::int64_t n, platform::Date referenceDate) const;
    // The first moment of the day after the date's day.
    platform::Date followingMidnight(platform::Date date) const;
    // The date moved by n calendar days, wall time kept. A sum no calendar can form ends
    // the process with the framework's message.
    platform::Date addingDays(platform::Date date, int n) const;
    bool isSameDay(platform::Date lhs, platform::Date rhs) const;
    // Whole calendar days from the date's day to the reference's day, counted between their
    // midnights: 0 on the same day, 1 for any time yesterday, negative for later days.
    std::int64_t daysBefore(platform::Date date, platform::Date referenceDate) const;

    const platform::Calendar& calendar() const { return calendar_; }

  private:
    platform::Calendar calendar_;
};

}  // namespace ostrel
