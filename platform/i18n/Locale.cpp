/*
 * Stores a locale as an identifier string and works everything else out from it. Construction
 * passes the string through canonical(), and current() feeds it an environment value with its
 * suffix cut off. The queries hand the stored string to ICU on each call, so nothing parsed is
 * kept in the object.
 */
#include "platform/i18n/Locale.h"

#include <unicode/locid.h>
#include <unicode/ulocdata.h>

#include <cstdlib>

namespace platform {

namespace {

constexpr const char* kPosixLocaleIdentifier = "en_US_POSIX";

std::string canonical(std::string identifier) {
    // Without a hyphen the text is kept exactly as given, so "en_us" and "en_US" stay unequal.
    // With one, "de-DE" becomes "de_DE"; a tag ICU cannot parse is kept unchanged.
    if (identifier.find('-') == std::string::npos) return identifier;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale parsed = icu::Locale::forLanguageTag(identifier, status);
    if (U_FAILURE(status) || parsed.isBogus()) return identifier;
    return parsed.getName();
}

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale has no language of its own.
std::string fromEnvironmentValue(std::string value) {
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return kPosixLocaleIdentifier;
    return value;
}

}  // namespace

Locale::Locale(std::string identifier) : identifier_(canonical(std::move(identifier))) {}

Locale Locale::current() {
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so LC_ALL="" lets LANG decide.
        if (value != nullptr && *value != '\0') return Locale(fromEnvironmentValue(value));
    }
    return Locale(kPosixLocaleIdentifier);
}

std::optional<std::string> Locale::languageCode() const {
    icu::Locale locale(identifier_.c_str());
    std::string language = locale.getLanguage();
    if (language.empty()) return std::nullopt;
    return language;
}

std::optional<std::string> Locale::regionCode() const {
    icu::Locale locale(identifier_.c_str());
    std::string region = locale.getCountry();
    if (region.empty()) return std::nullopt;
    return region;
}

bool Locale::usesMetricSystem() const {
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system = ulocdata_getMeasurementSystem(identifier_.c_str(), &status);
    // Failed lookups count as metric.
    if (U_FAILURE(status)) return true;
    return system != UMS_US;
}

}  // namespace platform
