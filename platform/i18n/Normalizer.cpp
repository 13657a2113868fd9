/*
 * Decides text equality by trying the cheap tests first: identical bytes, then plain ASCII, and
 * only then ICU normalisation.
 */
#include "platform/i18n/Normalizer.h"

#include <unicode/normalizer2.h>

#include <algorithm>

#include "platform/core/Utf8.h"
#include "platform/i18n/IcuSupport.h"

namespace platform {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool canonicallyEquivalent(std::string_view left, std::string_view right) {
    if (left == right) return true;
    // ASCII has one spelling only; this is the common case and needs no normalisation.
    if (isAscii(left) && isAscii(right)) return false;
    // Conversion to UTF-16 replaces malformed bytes with U+FFFD, which could make different texts
    // look equal, so they are refused first.
    if (!isValidUtf8(left) || !isValidUtf8(right)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    const icu::UnicodeString a = nfd->normalize(icu_support::toUnicode(left), status);
    const icu::UnicodeString b = nfd->normalize(icu_support::toUnicode(right), status);
    // Both calls share one status, so a failure in either gives false.
    return U_SUCCESS(status) && a == b;
}

}  // namespace platform
