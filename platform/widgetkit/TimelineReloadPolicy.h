#pragma once

#include <optional>

#include "platform/core/Date.h"

namespace platform {

// When the system asks the provider for the next timeline.
class TimelineReloadPolicy {
  public:
    enum class Kind { atEnd, after, never };

    // After the last entry's date has passed.
    static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy(Kind::atEnd, std::nullopt); }
    // Not before the given date.
    static TimelineReloadPolicy after(Date date) { return TimelineReloadPolicy(Kind::after, date); }
    // Only when the app asks for a reload.
    static TimelineReloadPolicy never() { return TimelineReloadPolicy(Kind::never, std::nullopt); }

    Kind kind() const { return kind_; }
    // The date of `after`; none for the other kinds.
    std::optional<Date> date() const { return date_; }

    bool operator==(const TimelineReloadPolicy&) const = default;

  private:
    TimelineReloadPolicy(Kind kind, std::optional<Date> date) : kind_(kind), date_(date) {}
    Kind kind_;
    std::optional<Date> date_;
};

}  // namespace platform
