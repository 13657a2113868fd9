#pragma once

// Conversions between the platform's values and ICU's, shared by the i18n sources.

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <string_view>

#include "platform/core/Date.h"
#include "platform/i18n/Locale.h"

namespace platform::icu_support {

// ICU counts milliseconds since 1970.
inline double toUDate(Date date) { return date.timeIntervalSince1970() * 1000.0; }
inline Date fromUDate(double millis) { return Date::fromTimeIntervalSince1970(millis / 1000.0); }

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}
inline std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}
inline icu::Locale icuLocale(const Locale& locale) {
    return icu::Locale(locale.identifier().c_str());
}

}  // namespace platform::icu_support
