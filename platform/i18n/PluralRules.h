#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The CLDR plural categories a language may use.
enum class PluralCategory { zero, one, two, few, many, other };

// "zero", "one", "two", "few", "many", "other".
std::string_view pluralCategoryName(PluralCategory category);
// The category of one of the names above; anything else gives none.
std::optional<PluralCategory> pluralCategoryFromName(std::string_view name);

// The plural rules of one language, from ICU's CLDR data. Immutable, so it may be shared
// between threads.
class PluralRules {
  public:
    // The rules of the locale ("ru", "en_US", "pt-BR"); a language ICU does not know gets
    // the root rules, under which every number is "other". Never null. Cached per locale.
    static std::shared_ptr<const PluralRules> forLocale(const std::string& localeIdentifier);

    PluralCategory category(std::int64_t number) const;
    // For a fractional number the visible fraction counts, as CLDR defines it
    // (English 1.5 is "other").
    PluralCategory category(double number) const;

    struct Impl;
    explicit PluralRules(std::shared_ptr<const Impl> impl);

  private:
    std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
