#pragma once

#include <memory>
#include <optional>

#include "platform/core/Date.h"
#include "platform/i18n/DateComponents.h"

namespace platform {

// When a pending notification fires.
class UNNotificationTrigger {
  public:
    virtual ~UNNotificationTrigger() = default;

    bool repeats() const { return repeats_; }
    // The first moment after the date at which the trigger fires; none when it never will.
    virtual std::optional<Date> nextTriggerDate(Date after) const = 0;
    // The same, after Clock::now().
    std::optional<Date> nextTriggerDate() const;

  protected:
    explicit UNNotificationTrigger(bool repeats) : repeats_(repeats) {}

  private:
    bool repeats_;
};

// Fires at the moments whose calendar fields match every present field of the components,
// in the current calendar (in the components' time zone when they have one). A wall time
// skipped by a clock change fires at the first moment after the gap; a repeated one at its
// first occurrence. Without repeats it fires once, at the first match.
class UNCalendarNotificationTrigger : public UNNotificationTrigger {
  public:
    static std::shared_ptr<const UNCalendarNotificationTrigger> trigger(
        DateComponents dateComponents, bool repeats);

    const DateComponents& dateComponents() const { return dateComponents_; }
    std::optional<Date> nextTriggerDate(Date after) const override;
    using UNNotificationTrigger::nextTriggerDate;

  private:
    UNCalendarNotificationTrigger(DateComponents dateComponents, bool repeats)
        : UNNotificationTrigger(repeats), dateComponents_(std::move(dateComponents)) {}

    DateComponents dateComponents_;
};

}  // namespace platform
