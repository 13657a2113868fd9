/*
 * Formats a double through ICU's number formatter, building the settings from the public fields on
 * each call, so a changed field takes effect at the next string().
 */
#include "platform/i18n/NumberFormatter.h"

#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>

#include "platform/i18n/IcuSupport.h"

namespace platform {

NumberFormatter::NumberFormatter() : locale_(Locale::current()) {}

std::optional<std::string> NumberFormatter::string(double number) const {
    if (std::isnan(number)) return std::nullopt;
    const int minimum = std::clamp(minimumFractionDigits, 0, 100);
    // The maximum is raised to the minimum when it is lower: 2 and 0 give exactly two digits.
    const int maximum = std::clamp(allowsFloats ? maximumFractionDigits : 0, minimum, 100);
    auto settings = icu::number::NumberFormatter::withLocale(icu_support::icuLocale(locale_))
                        .precision(icu::number::Precision::minMaxFraction(minimum, maximum))
                        .roundingMode(UNUM_ROUND_HALFEVEN);
    // Without a style the platform writes plain digits, no grouping.
    if (numberStyle == Style::none) settings = settings.grouping(UNUM_GROUPING_OFF);
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = settings.formatDouble(number, status);
    if (U_FAILURE(status)) return std::nullopt;
    auto text = formatted.toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    return icu_support::toUtf8(text);
}

}  // namespace platform
