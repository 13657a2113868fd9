#pragma once

// The framework's date and time texts and their parsing. Each call makes a new formatter in
// the current locale and zone; a custom locale, when given, is set on it and nothing else.

#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/Locale.h"

namespace ostrel {

struct DateFormatting {
    // What dateString does with the year. `default` is a keyword, hence the underscore.
    enum class IncludeYear {
        default_,  // removed when it is the current year's
        always,    // kept
        never      // removed
    };

    // The date alone in the style (and the custom locale), the year kept or removed.
    static std::string dateString(platform::Date date, platform::DateFormatter::Style style,
                                  IncludeYear includeYear,
                                  const std::optional<platform::Locale>& customLocale);
    // The short time, lower-cased, every space a no-break space ("9:30 pm").
    static std::string timeString(platform::Date date,
                                  const std::optional<platform::Locale>& customLocale);
    // The long-style date text read back (00:00 of its day); none when unreadable.
    static std::optional<platform::Date> date(const std::string& text,
                                              const std::optional<platform::Locale>& customLocale);
    // The day of a long-style date text at the time of a short-style time text; none when
    // either is unreadable.
    static std::optional<platform::Date> date(const std::string& dateText,
                                              const std::string& timeText,
                                              const std::optional<platform::Locale>& customLocale);
    // A new formatter with the fixed format.
    static platform::DateFormatter formatter(const std::string& format);
    static std::string stringWithFormat(platform::Date date, const std::string& format);
    static std::optional<platform::Date> dateWithFormat(const std::string& text,
                                                        const std::string& format);
};

}  // namespace ostrel
