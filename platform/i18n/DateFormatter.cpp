#include "platform/i18n/DateFormatter.h"

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/tztrans.h>
#include <unicode/uchar.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/i18n/IcuSupport.h"

namespace platform {

namespace {

constexpr std::size_t kCacheLimit = 256;

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
        case DateFormatter::Style::none:
            return icu::DateFormat::kNone;
        case DateFormatter::Style::short_:
            return icu::DateFormat::kShort;
        case DateFormatter::Style::medium:
            return icu::DateFormat::kMedium;
        case DateFormatter::Style::long_:
            return icu::DateFormat::kLong;
        case DateFormatter::Style::full:
            return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// The locale's pattern for a pair of styles; looked up once per locale and pair.
std::string stylePattern(DateFormatter::Style dateStyle, DateFormatter::Style timeStyle,
                         const Locale& locale) {
    // Never destroyed: work on queues may still format while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& patterns = *new std::map<std::string, std::string>;
    const std::string key = std::to_string(static_cast<int>(dateStyle)) +
                            std::to_string(static_cast<int>(timeStyle)) + locale.identifier();
    std::lock_guard lock(mutex);
    if (auto it = patterns.find(key); it != patterns.end()) return it->second;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icuStyle(dateStyle), icuStyle(timeStyle), icu_support::icuLocale(locale)));
    std::string pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
        icu::UnicodeString text;
        pattern = icu_support::toUtf8(simple->toPattern(text));
    }
    if (patterns.size() >= kCacheLimit) patterns.clear();
    patterns.emplace(key, pattern);
    return pattern;
}

// Runs fn with a ready ICU formatter for the pattern, locale and zone (lenient, for
// parsing, or not). Building one (the locale's symbols) costs far more than using it, and a
// copy costs nearly as much, so one per combination is kept and used under the lock.
template <class Fn>
auto withIcuFormatter(const std::string& pattern, const Locale& locale, const TimeZone& zone,
                      bool lenient, Fn fn) -> decltype(fn(std::declval<icu::SimpleDateFormat&>())) {
    // Never destroyed, as the patterns.
    static auto& mutex = *new std::mutex;
    static auto& formatters = *new std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>>;
    const std::string key =
        pattern + '\n' + locale.identifier() + '\n' + zone.identifier() + (lenient ? "\nL" : "");
    std::lock_guard lock(mutex);
    auto it = formatters.find(key);
    if (it == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu_support::icuLocale(locale);
        auto format = std::make_unique<icu::SimpleDateFormat>(icu_support::toUnicode(pattern),
                                                              icuLocale, status);
        if (U_FAILURE(status)) return std::nullopt;
        std::unique_ptr<icu::Calendar> calendar(
            icu::Calendar::createInstance(zone.icuTimeZone().clone(), icuLocale, status));
        if (U_FAILURE(status)) return std::nullopt;
        // The platform takes the earlier of two repeated wall times.
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        format->adoptCalendar(calendar.release());
        format->setLenient(lenient);
        if (formatters.size() >= kCacheLimit) formatters.clear();
        it = formatters.emplace(key, std::move(format)).first;
    }
    return fn(*it->second);
}

// The narrow no-break space (U+202F) that ICU writes in times and the no-break space
// (U+00A0) read as the ordinary space they stand for.
icu::UnicodeString plainSpaces(icu::UnicodeString text) {
    text.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(u' '));
    text.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x00A0)), icu::UnicodeString(u' '));
    return text;
}

// A date without a time whose midnight the clock skips (America/Havana, 10 March 2024) is
// still a day: it reads as the first moment of that day, the change itself. The fields must
// be valid on their own (checked in GMT, which skips nothing); a time inside a gap stays
// refused.
std::optional<Date> dayWithSkippedMidnight(const icu::Calendar& fields) {
    if (fields.isSet(UCAL_HOUR_OF_DAY) || fields.isSet(UCAL_HOUR)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> check(fields.clone());
    check->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    check->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // Read with the offset before the change, midnight lands past the gap by its length.
    std::unique_ptr<icu::Calendar> resolve(fields.clone());
    resolve->setLenient(true);
    resolve->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    const UDate later = resolve->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&fields.getTimeZone());
    icu::TimeZoneTransition transition;
    if (zone != nullptr && zone->getPreviousTransition(later, true, transition)) {
        return icu_support::fromUDate(transition.getTime());
    }
    return icu_support::fromUDate(later);
}

}  // namespace

DateFormatter::DateFormatter() : locale_(Locale::current()), timeZone_(TimeZone::current()) {}

void DateFormatter::setDateStyle(Style style) {
    dateStyle_ = style;
    dateFormat_.reset();
}

void DateFormatter::setTimeStyle(Style style) {
    timeStyle_ = style;
    dateFormat_.reset();
}

std::string DateFormatter::dateFormat() const {
    if (dateFormat_) return *dateFormat_;
    if (dateStyle_ == Style::none && timeStyle_ == Style::none) return "";
    return stylePattern(dateStyle_, timeStyle_, locale_);
}

void DateFormatter::setDateFormat(std::string format) { dateFormat_ = std::move(format); }

std::string DateFormatter::string(Date date) const {
    const std::string pattern = dateFormat();
    if (pattern.empty()) return "";
    auto text = withIcuFormatter(pattern, locale_, timeZone_, false,
                                 [&](icu::SimpleDateFormat& format) -> std::optional<std::string> {
                                     icu::UnicodeString text;
                                     format.format(icu_support::toUDate(date), text);
                                     return icu_support::toUtf8(text);
                                 });
    return text.value_or("");
}

// Lenient about the text (spacing, digits, case) so that everything a formatter writes, and
// what people make of it, reads back; strict about the values, so that "March 32" is no date
// rather than 1 April. Texts stripped of their commas (CSV fields) read back too.
std::optional<Date> DateFormatter::date(std::string_view text) const {
    const std::string pattern = dateFormat();
    if (pattern.empty() || text.empty()) return std::nullopt;
    icu::UnicodeString input = plainSpaces(icu_support::toUnicode(text));
    input.trim();
    if (input.isEmpty()) return std::nullopt;
    const icu::UnicodeString plainPattern = plainSpaces(icu_support::toUnicode(pattern));
    auto attempt = [&](const icu::UnicodeString& pattern, const icu::UnicodeString& input) {
        return withIcuFormatter(
            icu_support::toUtf8(pattern), locale_, timeZone_, true,
            [&](icu::SimpleDateFormat& format) -> std::optional<Date> {
                // The formatter reads the text leniently; the fields land in a strict
                // calendar, which refuses values out of range (and wall times inside a
                // skipped hour, which no formatter writes).
                std::unique_ptr<icu::Calendar> fields(format.getCalendar()->clone());
                fields->clear();
                fields->setLenient(false);
                icu::ParsePosition position(0);
                format.parse(input, *fields, position);
                if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
                    return std::nullopt;
                UErrorCode status = U_ZERO_ERROR;
                const UDate parsed = fields->getTime(status);
                if (U_SUCCESS(status)) return icu_support::fromUDate(parsed);
                return dayWithSkippedMidnight(*fields);
            });
    };
    if (auto parsed = attempt(plainPattern, input)) return parsed;
    if (plainPattern.indexOf(u',') < 0) return std::nullopt;
    // Commas only separate fields here; read both sides with spaces in their place.
    icu::UnicodeString spacedPattern = plainPattern;
    icu::UnicodeString spacedInput = input;
    spacedPattern.findAndReplace(icu::UnicodeString(u','), icu::UnicodeString(u' '));
    spacedInput.findAndReplace(icu::UnicodeString(u','), icu::UnicodeString(u' '));
    return attempt(spacedPattern, spacedInput);
}

std::string DateFormatter::localizedString(Date date, Style dateStyle, Style timeStyle) {
    DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.string(date);
}

}  // namespace platform
