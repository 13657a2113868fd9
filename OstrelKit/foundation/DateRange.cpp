/*
 * Converts a date range between its kind, a raw text, a display text and a count of days before a
 * reference date. The fixed kinds take their texts from one table, while a custom range also
 * writes its two dates into the raw text. rawValue and fromRawValue mirror each other through
 * shared constants and one formatter setup, so a change to the prefix, separator or format makes
 * text written earlier unreadable.
 */
#include "OstrelKit/foundation/DateRange.h"

#include <array>
#include <utility>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel {

namespace {

using Kind = DateRange::Kind;

constexpr const char* kCustomPrefix = "custom:";
constexpr const char* kCustomSeparator = "-";
// The pattern separates its fields with slashes because the hyphen divides the two dates. It holds
// no time of day, so a custom range read back keeps just its days.
constexpr const char* kCustomDateFormat = "dd/MMM/yyyy";
constexpr const char* kEllipsis = "...";

struct KindText {
    Kind kind;
    const char* rawValue;
    const char* key;
    const char* comment;
};

// Custom stays last, since textsOf falls back to the last entry. The raw values are what
// fromRawValue compares against, while the keys and comments serve the localized lookup.
constexpr std::array<KindText, 7> kKinds = {{
    {Kind::week, "week", "Past Week", "A range of dates spanning that past week (seven days)"},
    {Kind::month, "month", "Past Month", "A range of dates spanning the past month (30 days)"},
    {Kind::threeMonth, "threeMonth", "Past 3 Months",
     "A range of dates spanning the past three months (90 days)"},
    {Kind::sixMonth, "sixMonth", "Past 6 Months",
     "A range of dates spanning the past six months (180 days)"},
    {Kind::year, "year", "Past Year", "A range of dates spanning the past year (365 days)"},
    {Kind::max, "max", "Max",
     "Abbreviation for 'Maximum' -- setting that shows all of the data available. 'All' is an "
     "acceptable "
     "alternate translation"},
    {Kind::custom, "custom", "Custom",
     "Title of option that allows the user to customize the app's behavior (for example, set a "
     "custom eating "
     "window schedule or view a custom date range in the weight graph)."},
}};

const KindText& textsOf(Kind kind) {
    for (const auto& entry : kKinds) {
        if (entry.kind == kind) return entry;
    }
    return kKinds.back();
}

platform::DateFormatter customFormatter() {
    platform::DateFormatter formatter;
    formatter.setDateFormat(kCustomDateFormat);
    return formatter;
}

}  // namespace

// The widest possible dates fill in for kinds that have none of their own, so Kind::custom passed
// here gives an unbounded range.
DateRange::DateRange(Kind kind)
    : kind_(kind),
      startDate_(platform::Date::distantPast()),
      endDate_(platform::Date::distantFuture()) {}

DateRange DateRange::custom(platform::Date startDate, platform::Date endDate) {
    return DateRange(Kind::custom, startDate, endDate);
}

std::vector<DateRange> DateRange::allCases() {
    return {DateRange(Kind::week),
            DateRange(Kind::month),
            DateRange(Kind::threeMonth),
            DateRange(Kind::sixMonth),
            DateRange(Kind::year),
            DateRange(Kind::max),
            custom(platform::Date::distantPast(), platform::Date::distantFuture())};
}

std::string DateRange::rawValue() const {
    if (kind_ != Kind::custom) return textsOf(kind_).rawValue;
    const auto formatter = customFormatter();
    // In an English locale, January 2024 is written as "custom:01/Jan/2024-31/Jan/2024".
    return kCustomPrefix + formatter.string(startDate_) + kCustomSeparator +
           formatter.string(endDate_);
}

std::optional<DateRange> DateRange::fromRawValue(const std::string& text) {
    for (const auto& entry : kKinds) {
        // Custom is skipped because its dates cannot come from the table. A bare "custom" also
        // fails the prefix test below, which expects the colon, and gives none.
        if (entry.kind != Kind::custom && text == entry.rawValue) return DateRange(entry.kind);
    }
    const std::string prefix = kCustomPrefix;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with test.
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    std::string rest = text;
    // Takes out the prefix wherever it occurs, not just at the front.
    for (auto at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix, at))
        rest.erase(at, prefix.size());
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // The piece is stored before the end test, so the text after the last separator is kept as
    // well. Stepping on by 1 relies on the separator being a single character.
    for (auto at = rest.find(kCustomSeparator);; at = rest.find(kCustomSeparator, begin)) {
        parts.push_back(
            rest.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        if (at == std::string::npos) break;
        begin = at + 1;
    }
    // "a-b" gives two parts and passes. No hyphen gives one part, a second hyphen gives three, and
    // both are refused.
    if (parts.size() != 2) return std::nullopt;
    const auto formatter = customFormatter();
    auto start = formatter.date(parts[0]);
    auto end = formatter.date(parts[1]);
    if (!start || !end) return std::nullopt;
    return custom(*start, *end);
}

std::string DateRange::displayText() const {
    const auto& texts = textsOf(kind_);
    std::string text = LocalizedString(texts.key, texts.comment);
    // The dots mark the custom entry, "Custom..." in English, and its dates are not shown.
    if (kind_ == Kind::custom) text += kEllipsis;
    return text;
}

// The fixed kinds give constant counts and ignore the reference date. Custom leaves the switch and
// is measured from it.
DaysInPast DateRange::daysInPast(platform::Date referenceDate) const {
    switch (kind_) {
        case Kind::week:
            return DaysInPast::specific(7);
        case Kind::month:
            return DaysInPast::specific(30);
        case Kind::threeMonth:
            return DaysInPast::specific(90);
        case Kind::sixMonth:
            return DaysInPast::specific(180);
        case Kind::year:
            return DaysInPast::specific(365);
        case Kind::max:
            return DaysInPast::max();
        case Kind::custom:
            break;
    }
    // All three dates go to midnight first, so their times of day cannot push the rounded-up count
    // a day higher. With 24-hour days, a range from 1 to 31 January seen at 15:00 on 31 January
    // gives 720 hours, or 30 days, for the start and 0 for the end. The start therefore has the
    // larger number, and an end after the reference day gives a negative one.
    const platform::Date reference = normalizedAtMidnight(referenceDate);
    return DaysInPast::range(daysSince(normalizedAtMidnight(startDate_), reference),
                             daysSince(normalizedAtMidnight(endDate_), reference));
}

}  // namespace ostrel
