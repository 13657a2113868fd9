/*
 * Changes case through UTF-16 with ICU's root locale, so "I" lowers to "i" even for Turkish users;
 * the length may change, as "ß" becomes "SS".
 */
#include "platform/i18n/StringCase.h"

#include "platform/i18n/IcuSupport.h"

namespace platform {

std::string lowercased(std::string_view text) {
    icu::UnicodeString unicode = icu_support::toUnicode(text);
    unicode.toLower(icu::Locale::getRoot());
    return icu_support::toUtf8(unicode);
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString unicode = icu_support::toUnicode(text);
    unicode.toUpper(icu::Locale::getRoot());
    return icu_support::toUtf8(unicode);
}

}  // namespace platform
