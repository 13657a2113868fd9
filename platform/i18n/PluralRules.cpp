/*
 * Picks the plural category of a number by asking ICU for a keyword and mapping that keyword to
 * the enum. forLocale() builds one shared rules object per identifier and keeps it in a cache
 * guarded by a mutex. The category() overloads only read that object and take no lock.
 */
#include "platform/i18n/PluralRules.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Indexed by the enum's value in both directions, so the order must match PluralCategory.
constexpr std::array<std::string_view, 6> kCategoryNames = {"zero", "one",  "two",
                                                            "few",  "many", "other"};

PluralCategory categoryOf(const icu::UnicodeString& keyword) {
    std::string name;
    keyword.toUTF8String(name);
    // A keyword outside the six names falls back to "other".
    return pluralCategoryFromName(name).value_or(PluralCategory::other);
}

}  // namespace

struct PluralRules::Impl {
    std::unique_ptr<icu::PluralRules> rules;  // null: every number is "other"
};

std::string_view pluralCategoryName(PluralCategory category) {
    return kCategoryNames[static_cast<std::size_t>(category)];
}

std::optional<PluralCategory> pluralCategoryFromName(std::string_view name) {
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i) {
        if (kCategoryNames[i] == name) return static_cast<PluralCategory>(i);
    }
    return std::nullopt;
}

PluralRules::PluralRules(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<const PluralRules> PluralRules::forLocale(const std::string& localeIdentifier) {
    // Never destroyed: work on queues may still ask while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& cache = *new std::map<std::string, std::shared_ptr<const PluralRules>>;
    // Held while the rules are built too, so two threads asking for the same new identifier get
    // the same object.
    std::lock_guard lock(mutex);
    if (auto found = cache.find(localeIdentifier); found != cache.end()) return found->second;

    auto impl = std::make_shared<Impl>();
    std::string icuIdentifier = localeIdentifier;
    for (char& c : icuIdentifier) {
        if (c == '-') c = '_';
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(icuIdentifier.c_str());
    impl->rules.reset(icu::PluralRules::forLocale(locale, status));
    // A failure leaves null rules, and the object is cached like any other, so ICU is not asked
    // again for that identifier.
    if (U_FAILURE(status)) impl->rules.reset();
    auto rules = std::make_shared<const PluralRules>(std::move(impl));
    // The key is the identifier as passed in, so "pt-BR" and "pt_BR" take separate entries.
    cache.emplace(localeIdentifier, rules);
    return rules;
}

PluralCategory PluralRules::category(std::int64_t number) const {
    if (!impl_->rules) return PluralCategory::other;
    // ICU selects on int32 or double; a double keeps every count a person could see exactly.
    if (number >= INT32_MIN && number <= INT32_MAX) {
        return categoryOf(impl_->rules->select(static_cast<std::int32_t>(number)));
    }
    return categoryOf(impl_->rules->select(static_cast<double>(number)));
}

PluralCategory PluralRules::category(double number) const {
    // Infinities and NaN skip ICU and give "other".
    if (!impl_->rules || !std::isfinite(number)) return PluralCategory::other;
    return categoryOf(impl_->rules->select(number));
}

}  // namespace platform
