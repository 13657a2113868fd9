#pragma once

#include <optional>
#include <string>

#include "platform/i18n/Locale.h"

namespace platform {

// Writes numbers in a locale's style, through ICU. A new formatter takes the current locale.
class NumberFormatter {
  public:
    enum class Style { none, decimal };

    NumberFormatter();

    Style numberStyle = Style::none;
    bool allowsFloats = true;
    int minimumFractionDigits = 0;
    int maximumFractionDigits = 0;
    // Kept for callers that set it; the text does not depend on it.
    bool generatesDecimalNumbers = false;

    const Locale& locale() const { return locale_; }
    void setLocale(Locale locale) { locale_ = std::move(locale); }

    // The number's text; none for a value that has none (not a number).
    std::optional<std::string> string(double number) const;

  private:
    Locale locale_;
};

}  // namespace platform
