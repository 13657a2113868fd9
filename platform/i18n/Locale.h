#pragma once

#include <optional>
#include <string>

namespace platform {

// A locale by identifier ("en_US", "de_DE", "ja_JP"; a language tag such as "en-US" is
// accepted and stored with underscores). Formatting data comes from ICU, so any identifier
// ICU knows works without system locales installed.
class Locale {
  public:
    explicit Locale(std::string identifier);

    // The user's locale: LC_ALL, else LANG, read at each call ("de_DE.UTF-8" -> "de_DE");
    // "C", "POSIX" or nothing set give "en_US_POSIX".
    static Locale current();

    const std::string& identifier() const { return identifier_; }
    // "de" for "de_DE"; none when the identifier has no language part.
    std::optional<std::string> languageCode() const;
    // "DE" for "de_DE"; none when the identifier names no region.
    std::optional<std::string> regionCode() const;
    // Whether the locale measures in metric units (ICU's measurement data: only the US
    // system is not metric; the UK counts as metric).
    bool usesMetricSystem() const;

    bool operator==(const Locale& other) const { return identifier_ == other.identifier_; }

  private:
    std::string identifier_;
};

}  // namespace platform
