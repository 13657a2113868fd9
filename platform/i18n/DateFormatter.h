#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"
#include "platform/i18n/Locale.h"
#include "platform/i18n/TimeZone.h"

namespace platform {

// Formats dates as text and parses them back, through ICU. A new formatter takes the
// current locale and time zone at construction; a fixed dateFormat, once set, wins over the
// styles until a style is set again. Not safe to share between threads while mutated.
class DateFormatter {
  public:
    // `short` and `long` are keywords, hence the trailing underscores.
    enum class Style { none, short_, medium, long_, full };

    DateFormatter();

    Style dateStyle() const { return dateStyle_; }
    void setDateStyle(Style style);
    Style timeStyle() const { return timeStyle_; }
    void setTimeStyle(Style style);
    // The fixed format in effect, or the locale's pattern for the styles; empty when both
    // styles are none and no format was set.
    std::string dateFormat() const;
    void setDateFormat(std::string format);

    const Locale& locale() const { return locale_; }
    void setLocale(Locale locale) { locale_ = std::move(locale); }
    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone timeZone) { timeZone_ = std::move(timeZone); }

    // The date's text in the formatter's pattern, locale and zone; empty for an empty pattern.
    std::string string(Date date) const;
    // The date the whole text denotes, or none. Tolerant of the texts formatters write
    // (missing punctuation, any kind of space, unpadded numbers, letter case), strict about
    // values: "March 32" or "13/01/2000" against "MM/dd/yyyy" give none.
    std::optional<Date> date(std::string_view text) const;

    // The text of a new formatter with the given styles in the current locale and zone.
    static std::string localizedString(Date date, Style dateStyle, Style timeStyle);

  private:
    Style dateStyle_ = Style::none;
    Style timeStyle_ = Style::none;
    std::optional<std::string> dateFormat_;
    Locale locale_;
    TimeZone timeZone_;
};

}  // namespace platform
