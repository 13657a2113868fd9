/*
 * Turns dates into localized text and reads such text back, building a formatter for each call so
 * that no state passes between calls. Year removal works by subtraction: the full styled text is
 * written first, then the year is deleted along with the punctuation or words that a language puts
 * beside it. Reading a date and a time text parses the two apart and joins them through
 * withTimeComponent.
 */
#include "OstrelKit/foundation/DateFormatting.h"

#include "OstrelKit/foundation/DateHelpers.h"
#include "platform/core/StringReplace.h"
#include "platform/i18n/StringCase.h"

namespace ostrel {

namespace {

using platform::DateFormatter;
using Style = DateFormatter::Style;

constexpr const char* kYearFormat = "y";
constexpr const char* kCommaBeforeYear = ", ";
constexpr const char* kDeBeforeYear = " de ";
constexpr const char* kSpaceBeforeYear = " ";
constexpr const char* kRussianYearAbbreviation = " \u0433.";
constexpr const char* kJapaneseYearSuffix = "\u5E74";
constexpr const char* kDottedYearSuffix = ". ";
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kNarrowNoBreakSpace = "\u202F";

// An empty part must return early, because find would match it at the same place forever while
// erase removed nothing. The search resumes where the text was erased, so it does not go back over
// what stands before that point.
void removeAll(std::string& text, const std::string& part) {
    if (part.empty()) return;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

using platform::replaceAll;

// ICU writes a no-break or narrow no-break space where older locale data had a space (the
// Russian "2024 г."), so a space in a removed text also stands for those two.
void removeAllSpaceVariants(std::string& text, const std::string& part) {
    removeAll(text, part);
    for (const char* space : {kNoBreakSpace, kNarrowNoBreakSpace}) {
        // Each variant swaps all the spaces of the part for one kind of no-break space. A part
        // without spaces gives an equal variant, and the second pass is skipped.
        std::string variant = part;
        replaceAll(variant, " ", space);
        if (variant != part) removeAll(text, variant);
    }
}

DateFormatter makeFormatter(Style dateStyle, Style timeStyle,
                            const std::optional<platform::Locale>& customLocale) {
    DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    if (customLocale) formatter.setLocale(*customLocale);
    return formatter;
}

}  // namespace

std::string DateFormatting::dateString(platform::Date date, Style style, IncludeYear includeYear,
                                       const std::optional<platform::Locale>& customLocale) {
    // Style::none for the time leaves just the date in the text that the removals below work on.
    std::string text = makeFormatter(style, Style::none, customLocale).string(date);
    if (includeYear == IncludeYear::always) return text;
    // The year is always written in the default locale, even beside a custom one.
    const std::string year =
        stringWithFormat(includeYear == IncludeYear::default_ ? now() : date, kYearFormat);
    // The longer patterns go first. If " 2024" were removed before ", 2024", "May 5, 2024" would
    // end as "May 5,", and a Spanish date would keep its last "de". With default_ the year
    // searched for is the current one, so in 2024 a date of 2023 keeps its "2023".
    removeAllSpaceVariants(text, kCommaBeforeYear + year);
    removeAllSpaceVariants(text, kDeBeforeYear + year);
    removeAllSpaceVariants(text, kSpaceBeforeYear + year);
    // This suffix follows the year, so it is still there after " 2024" has gone and needs its own
    // removal.
    removeAllSpaceVariants(text, kRussianYearAbbreviation);
    // Here the year leads with no space before it, so the patterns above miss it: "2024年5月5日"
    // becomes "5月5日". The dotted form below does the same for "2024. 5. 5.", leaving "5. 5.".
    removeAll(text, year + kJapaneseYearSuffix);
    removeAllSpaceVariants(text, year + kDottedYearSuffix);
    return text;
}

std::string DateFormatting::timeString(platform::Date date,
                                       const std::optional<platform::Locale>& customLocale) {
    std::string result =
        platform::lowercased(makeFormatter(Style::none, Style::short_, customLocale).string(date));
    // ICU puts a narrow no-break space (U+202F) before the day period where the system's
    // text had a space; both become the no-break space.
    replaceAll(result, " ", kNoBreakSpace);
    replaceAll(result, kNarrowNoBreakSpace, kNoBreakSpace);
    return result;
}

std::optional<platform::Date> DateFormatting::date(
    const std::string& text, const std::optional<platform::Locale>& customLocale) {
    return makeFormatter(Style::long_, Style::none, customLocale).date(text);
}

std::optional<platform::Date> DateFormatting::date(
    const std::string& dateText, const std::string& timeText,
    const std::optional<platform::Locale>& customLocale) {
    // The day comes from the one-text overload. Of the parsed time just hour, minute and second
    // are used, so the day that the parser gives it does not matter.
    auto day = date(dateText, customLocale);
    if (!day) return std::nullopt;
    auto time = makeFormatter(Style::none, Style::short_, customLocale).date(timeText);
    if (!time) return std::nullopt;
    return withTimeComponent(*day, *time);
}

platform::DateFormatter DateFormatting::formatter(const std::string& format) {
    DateFormatter formatter;
    formatter.setDateFormat(format);
    return formatter;
}

std::string DateFormatting::stringWithFormat(platform::Date date, const std::string& format) {
    return formatter(format).string(date);
}

std::optional<platform::Date> DateFormatting::dateWithFormat(const std::string& text,
                                                             const std::string& format) {
    return formatter(format).date(text);
}

}  // namespace ostrel
