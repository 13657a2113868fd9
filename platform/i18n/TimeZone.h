#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"

U_NAMESPACE_BEGIN
class BasicTimeZone;
U_NAMESPACE_END

namespace platform {

// A time zone whose rules come from the system's tz database (/usr/share/zoneinfo),
// never from the copy built into ICU, so calendars and formatters agree with the system.
class TimeZone {
  public:
    // The user's zone: TZ (a zone name, with or without a leading ':'), else the system's
    // local zone, read at each call. An unknown name gives GMT.
    static TimeZone current();
    // The zone of a tz database name ("Europe/Berlin"); none when the database has no such zone.
    static std::optional<TimeZone> named(std::string_view identifier);
    static TimeZone gmt();

    const std::string& identifier() const;
    // The offset from GMT in effect at the date, in seconds (east positive).
    int secondsFromGMT(Date date) const;
    bool isDaylightSavingTime(Date date) const;

    bool operator==(const TimeZone& other) const { return identifier() == other.identifier(); }

    // The ICU form of these rules, shared and immutable; clone it to hand it to ICU objects.
    const icu::BasicTimeZone& icuTimeZone() const;

  private:
    struct Rules;
    explicit TimeZone(std::shared_ptr<const Rules> rules) : rules_(std::move(rules)) {}

    std::shared_ptr<const Rules> rules_;
};

}  // namespace platform
