/*
 * Turns a duration into localized text made of days, hours, minutes and seconds. Both string()
 * overloads reduce their input to whole seconds and pass it to format(), which splits the total
 * over the allowed units, drops zeros by the chosen behavior and hands the rest to ICU. The
 * numeric width goes through one ICU measure format, while the worded widths format unit by unit
 * and join the parts with a list pattern. ICU objects used by format() live in per-thread caches
 * keyed by locale and width, so they need no locking. unitLabel() stands apart and extracts just
 * the unit's name.
 */
#include "platform/i18n/DateComponentsFormatter.h"

#include <unicode/listformatter.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/i18n/IcuSupport.h"

namespace platform {

namespace {

using Component = Calendar::Component;

// A unit with its fixed length in seconds. A day is always 86400 here, as no calendar or time zone
// takes part.
struct UnitInfo {
    Component component;
    std::int64_t seconds;
};

// Largest first.
constexpr std::array<UnitInfo, 4> kUnits{{
    {Component::day, 86400},
    {Component::hour, 3600},
    {Component::minute, 60},
    {Component::second, 1},
}};

// Keeps every value's hour count well inside what ICU formats exactly.
constexpr double kLargestInterval = 1e15;

// None for components outside the four in kUnits, so callers that dereference the result directly
// must pass a unit taken from that table.
std::optional<icu::MeasureUnit> measureUnit(Component component) {
    switch (component) {
        case Component::day:
            return icu::MeasureUnit::getDay();
        case Component::hour:
            return icu::MeasureUnit::getHour();
        case Component::minute:
            return icu::MeasureUnit::getMinute();
        case Component::second:
            return icu::MeasureUnit::getSecond();
        default:
            return std::nullopt;
    }
}

// The width also selects the path in format(): the numeric one goes to the measure format, the
// others to the per-unit formatters.
UMeasureFormatWidth measureWidth(DateComponentsFormatter::UnitsStyle style) {
    using Style = DateComponentsFormatter::UnitsStyle;
    switch (style) {
        case Style::positional:
            return UMEASFMT_WIDTH_NUMERIC;
        case Style::abbreviated:
            return UMEASFMT_WIDTH_NARROW;
        case Style::full:
            return UMEASFMT_WIDTH_WIDE;
        case Style::short_:
        case Style::brief:
            break;
    }
    return UMEASFMT_WIDTH_SHORT;
}

// Building a formatter loads locale data, which costs far more than formatting with it; each
// thread keeps the ones it made.
const icu::MeasureFormat* measureFormat(const Locale& locale, UMeasureFormatWidth width) {
    thread_local std::map<std::pair<std::string, int>, std::unique_ptr<icu::MeasureFormat>> formats;
    auto& format = formats[{locale.identifier(), static_cast<int>(width)}];
    // An empty entry means not built yet. A failed build leaves it empty, so the next call tries
    // again.
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        auto made =
            std::make_unique<icu::MeasureFormat>(icu_support::icuLocale(locale), width, status);
        if (U_FAILURE(status)) return nullptr;
        format = std::move(made);
    }
    // The map keeps ownership and its nodes don't move on insertion, so the pointer holds for the
    // life of the thread. It must not be passed to another thread.
    return format.get();
}

UNumberUnitWidth unitWidth(UMeasureFormatWidth width) {
    switch (width) {
        case UMEASFMT_WIDTH_WIDE:
            return UNUM_UNIT_WIDTH_FULL_NAME;
        case UMEASFMT_WIDTH_NARROW:
            return UNUM_UNIT_WIDTH_NARROW;
        default:
            return UNUM_UNIT_WIDTH_SHORT;
    }
}

// Needs a unit that measureUnit() knows. No status is taken here: a failure in building shows up
// in the status of the later formatInt() or toString() call.
const icu::number::LocalizedNumberFormatter& unitFormatter(const Locale& locale,
                                                           UMeasureFormatWidth width,
                                                           Component unit) {
    using Key = std::tuple<std::string, int, int>;
    thread_local std::map<Key, icu::number::LocalizedNumberFormatter> formatters;
    const Key key{locale.identifier(), static_cast<int>(width), static_cast<int>(unit)};
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        found =
            formatters
                .emplace(key,
                         icu::number::NumberFormatter::withLocale(icu_support::icuLocale(locale))
                             .unit(*measureUnit(unit))
                             .unitWidth(unitWidth(width)))
                .first;
    }
    return found->second;
}

// The list pattern the measure formats join units with.
const icu::ListFormatter* unitList(const Locale& locale, UMeasureFormatWidth width) {
    thread_local std::map<std::pair<std::string, int>, std::unique_ptr<icu::ListFormatter>> lists;
    auto& list = lists[{locale.identifier(), static_cast<int>(width)}];
    if (!list) {
        const UListFormatterWidth listWidth = width == UMEASFMT_WIDTH_WIDE ? ULISTFMT_WIDTH_WIDE
                                              : width == UMEASFMT_WIDTH_NARROW
                                                  ? ULISTFMT_WIDTH_NARROW
                                                  : ULISTFMT_WIDTH_SHORT;
        UErrorCode status = U_ZERO_ERROR;
        list.reset(icu::ListFormatter::createInstance(icu_support::icuLocale(locale),
                                                      ULISTFMT_TYPE_UNITS, listWidth, status));
        // Resetting on failure makes the caller see null and lets a later call retry.
        if (U_FAILURE(status)) list.reset();
    }
    return list.get();
}

}  // namespace

DateComponentsFormatter::DateComponentsFormatter() : locale_(Locale::current()) {}

void DateComponentsFormatter::setAllowedUnits(std::vector<Calendar::Component> units) {
    allowedUnits_ = std::move(units);
}

// The range check must come before the cast, since converting NaN, infinity or an oversized double
// to an integer is undefined. Fractions are cut toward zero: 59.9 gives 59 and -0.5 gives 0.
std::optional<std::string> DateComponentsFormatter::string(double timeInterval) const {
    if (!std::isfinite(timeInterval) || std::fabs(timeInterval) > kLargestInterval)
        return std::nullopt;
    return format(static_cast<std::int64_t>(std::trunc(timeInterval)));
}

// Only day, hour, minute and second count; other fields are ignored and absent ones add nothing.
// Fields are summed first, so they carry and may cancel: 90 minutes becomes 1 hour 30 minutes, and
// 1 day with -1 hour becomes 23 hours.
std::optional<std::string> DateComponentsFormatter::string(const DateComponents& components) const {
    double total = 0;
    // The order must match kUnits, because the loop pairs the two arrays by index.
    const std::array<std::optional<int>, 4> values{components.day, components.hour,
                                                   components.minute, components.second};
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        if (values[i])
            total += static_cast<double>(*values[i]) * static_cast<double>(kUnits[i].seconds);
    }
    return string(total);
}

std::optional<std::string> DateComponentsFormatter::format(std::int64_t seconds) const {
    std::vector<UnitInfo> units;
    // Walking kUnits rather than allowedUnits_ keeps the units largest first and free of
    // duplicates, whatever order the caller gave. An empty list allows all four; a list with none
    // of the four leads to no result.
    for (const UnitInfo& unit : kUnits) {
        if (allowedUnits_.empty() || std::find(allowedUnits_.begin(), allowedUnits_.end(),
                                               unit.component) != allowedUnits_.end()) {
            units.push_back(unit);
        }
    }
    if (units.empty()) return std::nullopt;

    const bool negative = seconds < 0;
    // Splitting the magnitude keeps the remainders non-negative; dividing -3661 directly would
    // give -1 hour, -1 minute and -1 second. The bound in string() keeps the negation from
    // overflowing.
    std::int64_t rest = negative ? -seconds : seconds;
    std::vector<std::int64_t> values;
    // Each unit takes what the larger ones left, and the largest allowed unit has no upper limit.
    // With hours and minutes allowed, 93784 gives 26 and 3, and the last 4 seconds are lost.
    for (const UnitInfo& unit : units) {
        values.push_back(rest / unit.seconds);
        rest %= unit.seconds;
    }

    unsigned behavior = zeroFormattingBehavior_;
    // By default the positional style keeps its zeros and the other styles drop them.
    if (behavior == default_)
        behavior = unitsStyle_ == UnitsStyle::positional ? 0u : unsigned{dropAll};
    const auto firstNonZero =
        std::find_if(values.begin(), values.end(), [](auto v) { return v != 0; });
    const auto lastNonZero =
        std::find_if(values.rbegin(), values.rend(), [](auto v) { return v != 0; });
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Zeros are classed by their place around the non-zero values. For 3630 seconds the values
        // are 0, 1, 0, 30, so first is 1 and last is 3: the day is a leading zero and the minute a
        // middle one. Non-zero values are always shown.
        if (values[i] == 0 && firstNonZero != values.end()) {
            const auto first = static_cast<std::size_t>(firstNonZero - values.begin());
            const auto last =
                values.size() - 1 - static_cast<std::size_t>(lastNonZero - values.rbegin());
            if (i < first && (behavior & dropLeading)) continue;
            if (i > last && (behavior & dropTrailing)) continue;
            if (i > first && i < last && (behavior & dropMiddle)) continue;
        } else if (values[i] == 0 && (behavior & dropAll) != 0) {
            continue;  // everything is zero: only the smallest unit is written, below
        }
        shown.push_back(i);
    }
    // Keeps the text from being empty: 30 seconds with only hours and minutes allowed is written
    // as 0 minutes.
    if (shown.empty()) shown.push_back(values.size() - 1);

    const UMeasureFormatWidth width = measureWidth(unitsStyle_);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (width == UMEASFMT_WIDTH_NUMERIC) {
        const icu::MeasureFormat* formatter = measureFormat(locale_, width);
        if (formatter == nullptr) return std::nullopt;
        std::vector<icu::Measure> measures;
        measures.reserve(shown.size());
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const std::size_t i = shown[k];
            const std::int64_t value = negative && k == 0 ? -values[i] : values[i];
            // icu::Measure takes ownership of the unit pointer, hence the heap clone.
            measures.emplace_back(icu::Formattable(value), measureUnit(units[i].component)->clone(),
                                  status);
            if (U_FAILURE(status)) return std::nullopt;
        }
        icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
        formatter->formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text,
                                  position, status);
    } else {
        // What the measure format writes, from formatters kept between calls.
        const icu::ListFormatter* list = unitList(locale_, width);
        if (list == nullptr) return std::nullopt;
        std::vector<icu::UnicodeString> parts;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const std::size_t i = shown[k];
            const std::int64_t value = negative && k == 0 ? -values[i] : values[i];
            parts.push_back(unitFormatter(locale_, width, units[i].component)
                                .formatInt(value, status)
                                .toString(status));
            if (U_FAILURE(status)) return std::nullopt;
        }
        list->format(parts.data(), static_cast<int32_t>(parts.size()), text, status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    return icu_support::toUtf8(text);
}

// Returns the unit's name without the number. The value still matters, since it selects the plural
// form, as in English "minute" for 1 and "minutes" for 5.
std::optional<std::string> DateComponentsFormatter::unitLabel(Calendar::Component unit,
                                                              std::int64_t value) const {
    // The positional style writes digits without unit names, so it has no label.
    if (unitsStyle_ == UnitsStyle::positional) return std::nullopt;
    auto measure = measureUnit(unit);
    if (!measure) return std::nullopt;
    UNumberUnitWidth width = UNUM_UNIT_WIDTH_SHORT;
    if (unitsStyle_ == UnitsStyle::abbreviated) width = UNUM_UNIT_WIDTH_NARROW;
    if (unitsStyle_ == UnitsStyle::full) width = UNUM_UNIT_WIDTH_FULL_NAME;
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = icu::number::NumberFormatter::withLocale(icu_support::icuLocale(locale_))
                         .unit(*measure)
                         .unitWidth(width)
                         .formatInt(value, status);
    if (U_FAILURE(status)) return std::nullopt;
    // The field offsets read below index into this string, so it must come from the same formatted
    // result.
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    // The unit is its own field of the formatted text, whatever the digits and spacing.
    icu::ConstrainedFieldPosition field;
    field.constrainField(UFIELD_CATEGORY_NUMBER, UNUM_MEASURE_UNIT_FIELD);
    icu::UnicodeString label;
    // Each call moves on to the next unit field. Pieces are appended because a locale may write
    // the unit in more than one part around the number.
    while (formatted.nextPosition(field, status) && U_SUCCESS(status)) {
        label.append(text, field.getStart(), field.getLimit() - field.getStart());
    }
    if (U_FAILURE(status) || label.isEmpty()) return std::nullopt;
    return icu_support::toUtf8(label);
}

}  // namespace platform
