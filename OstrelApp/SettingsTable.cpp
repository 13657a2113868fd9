/*
 * Builds, on first use, one table row for each listed setting and one for the current plan, and
 * finds rows by name or key. Each setting's row comes from a getter whose return type decides at
 * compile time how the value is shown, whether it can be set, and how its text is parsed. Rows
 * hold closures instead of values, so every call reads or writes the setting afresh. Parsing
 * finishes before a setting's update is called, so a text that makes it throw leaves the setting
 * unchanged.
 */
#include "OstrelApp/SettingsTable.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/CurrentPlan.h"
#include "OstrelApp/Output.h"
#include "OstrelKit/foundation/DoubleText.h"
#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/settings/Settings.h"
#include "OstrelKit/settings/WindowType.h"
#include "platform/core/Utf8.h"

namespace ostrel::app {

namespace {

using setting_detail::RawValueArgument;
using setting_detail::RawValueTraits;

// Lets row() tell an optional value from a plain one, so that it can unwrap the type before
// choosing a parser.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The branch is chosen by the exact type. Whatever is not listed falls to the last one, which
// needs a RawValueTraits for the type; a value type without it fails to compile.
template <class A>
std::string valueText(const A& value) {
    if constexpr (std::is_same_v<A, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_same_v<A, std::int64_t>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<A, double>) {
        return doubleDescription(value);
    } else if constexpr (std::is_same_v<A, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<A, std::optional<std::string>>) {
        // A missing string and a stored "none" look alike here; valueJSON tells them apart, with
        // null for the missing one.
        return value ? *value : "none";
    } else if constexpr (std::is_same_v<A, platform::Date>) {
        return isoDate(value);
    } else if constexpr (std::is_same_v<A, std::vector<platform::Date>>) {
        std::string text;
        // Dates are joined by a comma without a space, the comma being added only once there is
        // text before it. An empty list ends up as "none".
        for (const platform::Date date : value) text += (text.empty() ? "" : ",") + isoDate(date);
        return text.empty() ? "none" : text;
    } else {
        // An enumeration is shown by its raw value, the same form parseCase reads, so the printed
        // text can be given back to `settings set`.
        const auto raw = RawValueTraits<A>::rawValue(value);
        if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(raw)>>)
            return std::to_string(raw);
        else
            return std::string(raw);
    }
}

// Follows the branches of valueText but keeps JSON types: numbers and booleans stay as they are, a
// missing string is null, and an empty list of dates is [] where the text says "none". A type
// added to one function needs its branch in the other.
template <class A>
nlohmann::ordered_json valueJSON(const A& value) {
    if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, std::int64_t> ||
                  std::is_same_v<A, double> || std::is_same_v<A, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<A, std::optional<std::string>>) {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    } else if constexpr (std::is_same_v<A, platform::Date>) {
        return isoDate(value);
    } else if constexpr (std::is_same_v<A, std::vector<platform::Date>>) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const platform::Date date : value) list.push_back(isoDate(date));
        return list;
    } else {
        const auto raw = RawValueTraits<A>::rawValue(value);
        if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(raw)>>)
            return raw;
        else
            return std::string(raw);
    }
}

// The whole text must be the number. from_chars skips no spaces and takes no plus sign, so "12 "
// and "+12" fail while "-5" passes. 9223372036854775808, one above the largest 64-bit value, is
// reported as an error instead of wrapping.
std::int64_t parseWide(const std::string& text, const std::string& what) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        throw UsageError(what + " '" + text + "' is not a whole number");
    return value;
}

// The numbers a setting can hold where not every finite number makes sense: from `least` to
// `most`, as `range` says. A value outside would be stored and then passed over for the
// default by everything that reads it.
struct NumberRange {
    // Compared with the setting's registry name, not its key. If a setting is renamed in makeTable
    // but not here, its range silently stops applying.
    std::string_view name;
    double least;
    double most;
    std::string_view range;
};
// The units differ by row: basicWindowLength is bounded in hours, hence the division of a limit in
// seconds by 3600, while fastingGoalTargetDuration is bounded in seconds. The range texts are what
// the user reads in the error, so they have to change together with the numbers.
const NumberRange kNumberRanges[] = {
    {"basicWindowLength", kShortestWindowHours, WindowType::kMaximumStoredSeconds / 3600,
     kWindowHoursRange},
    {"fastingGoalTargetDuration", 60, FastingGoalSchedule::kMaximumFastingDuration,
     "from 60 to 604800 seconds (one minute to 168 hours)"},
};

// A name without a range passes its value through unchanged. Both bounds are inclusive: for
// fastingGoalTargetDuration 60 is accepted and 59 throws. The negated test refuses NaN for a
// ranged setting as well.
double checkedNumber(double value, const std::string& text, const std::string& name,
                     const std::string& what) {
    for (const NumberRange& range : kNumberRanges)
        if (range.name == name && !(value >= range.least && value <= range.most))
            throw UsageError(what + " '" + text + "' is not " + std::string(range.range));
    return value;
}

// The value the text names, for a primitive value type.
template <class A>
A parsePrimitive(const std::string& text, const std::string& name) {
    const std::string what = "the value of " + name;
    if constexpr (std::is_same_v<A, bool>) {
        // Only these two lowercase words count; "True", "1" and "yes" throw.
        if (text == "true") return true;
        if (text == "false") return false;
        throw UsageError(what + " '" + text + "' is not true or false");
    } else if constexpr (std::is_same_v<A, std::int64_t>) {
        return parseWide(text, what);
    } else if constexpr (std::is_same_v<A, double>) {
        return checkedNumber(parseNumber(text, what), text, name, what);
    } else if constexpr (std::is_same_v<A, std::string> ||
                         std::is_same_v<A, std::optional<std::string>>) {
        // A stored string is text: other bytes would be stored as no value at all.
        if (!platform::isValidUtf8(text)) throw UsageError(what + " is not UTF-8 text");
        // An empty text becomes an empty string, not a missing value, even for the optional type.
        // In the same way the word "none" is taken as a string; going back to no value is the work
        // of reset.
        return A(text);
    } else {
        // Makes a value type with no branch above a compile error, instead of letting its text be
        // parsed as a date.
        static_assert(std::is_same_v<A, platform::Date>);
        return parseDate(text, what);
    }
}

// The case the text names, by its raw value.
template <class A>
A parseCase(const std::string& text, const std::string& name) {
    using Raw = RawValueArgument<A>;
    // Stays empty when no case has the raw value, which the check at the end turns into a usage
    // error.
    std::optional<A> found;
    if constexpr (std::is_same_v<Raw, std::int64_t>) {
        std::int64_t raw = 0;
        // Text that is not an integer gets the same message as an integer no case uses, since "not
        // a whole number" would wrongly suggest that any whole number will do.
        try {
            raw = parseWide(text, "the value of " + name);
        } catch (const UsageError&) {
            throw UsageError("'" + text + "' is not a value of " + name);
        }
        found = setting_detail::caseFromRawValue<A>(raw);
    } else {
        found = setting_detail::caseFromRawValue<A>(text);
    }
    if (!found) throw UsageError("'" + text + "' is not a value of " + name);
    return *found;
}

// parsePrimitive has no branch for a list of dates, so row() consults this before instantiating
// it. Such a setting is left with an empty `set`, which `settings set` reports as not settable.
template <class A>
constexpr bool kSettableFromText = !std::is_same_v<A, std::vector<platform::Date>>;

// The text and JSON of a setting whose value may be none.
template <class Getter>
void describeOptional(SettingRow& result, Getter getter) {
    // The getter is captured by copy and called on each use, so the closure never holds an old
    // value. No value is "none" here and null in the JSON below.
    result.text = [getter] {
        const auto value = getter().value();
        return value ? valueText(*value) : std::string("none");
    };
    result.json = [getter] {
        const auto value = getter().value();
        return value ? valueJSON(*value) : nlohmann::ordered_json(nullptr);
    };
}

// S is the setting's class and Value the type its value() returns. Both are needed: the class
// tells enumerations and archived units from the rest, the value type tells whether there may be
// none. The name is captured for error messages and for the lookup of number ranges.
template <class Getter>
SettingRow row(std::string name, Getter getter) {
    using S = std::remove_cvref_t<std::invoke_result_t<Getter>>;
    SettingRow result;
    result.name = name;
    result.key = getter().key();
    // Set for each kind of setting, including those that get no `set`, so `unset` works on lists
    // and archived units too.
    result.reset = [getter] { getter().update(std::nullopt); };

    // A nested RawValue type marks an enumeration. This has to be tested first, since the last
    // branch hands its values to parsePrimitive, which knows no enumerations.
    if constexpr (requires { typename S::RawValue; }) {
        // Enumerations, with or without a none.
        using Value = std::remove_cvref_t<decltype(getter().value())>;
        if constexpr (IsOptional<Value>::value) {
            using A = typename Value::value_type;
            describeOptional(result, getter);
            result.set = [getter, name](const std::string& text) {
                getter().update(parseCase<A>(text, name));
            };
        } else {
            result.text = [getter] { return valueText(getter().value()); };
            result.json = [getter] { return valueJSON(getter().value()); };
            result.set = [getter, name](const std::string& text) {
                getter().update(parseCase<Value>(text, name));
            };
        }
    } else if constexpr (std::is_same_v<S, Setting::NSCodingSetting<platform::UnitVolume>>) {
        // The unit is shown by its symbol, and `set` is deliberately left empty because no text is
        // parsed into a unit.
        result.text = [getter] { return getter().value().symbol(); };
        result.json = [getter] { return nlohmann::ordered_json(getter().value().symbol()); };
    } else {
        using Value = std::remove_cvref_t<decltype(getter().value())>;
        // PrimitiveSettingOrNil gives an optional of its type; the optional string is a type
        // of its own.
        constexpr bool orNil =
            IsOptional<Value>::value && !std::is_same_v<Value, std::optional<std::string>>;
        // An optional double, for example, is unwrapped so that its text goes to
        // parsePrimitive<double> and gets the range check. An optional string stays whole, since
        // valueText, valueJSON and parsePrimitive each have a branch for it.
        if constexpr (orNil) {
            using A = typename Value::value_type;
            describeOptional(result, getter);
            if constexpr (kSettableFromText<A>)
                result.set = [getter, name](const std::string& text) {
                    getter().update(parsePrimitive<A>(text, name));
                };
        } else {
            result.text = [getter] { return valueText(getter().value()); };
            result.json = [getter] { return valueJSON(getter().value()); };
            if constexpr (kSettableFromText<Value>)
                result.set = [getter, name](const std::string& text) {
                    getter().update(parsePrimitive<Value>(text, name));
                };
        }
    }
    return result;
}

// The app's plan sits beside the settings; the app picks it, the terminal only shows it.
SettingRow currentPlanRow() {
    // Filled by hand because the plan is read through CurrentPlan, not through a Setting getter.
    // `set` stays empty, so `settings set` refuses this row before calling anything.
    SettingRow result;
    result.name = "currentPlan";
    result.key = CurrentPlan::key();
    result.text = [] {
        const auto plan = CurrentPlan::stored();
        return plan ? CurrentPlan::name(*plan) : std::string("none");
    };
    result.json = [] {
        const auto plan = CurrentPlan::stored();
        return plan ? nlohmann::ordered_json(CurrentPlan::name(*plan))
                    : nlohmann::ordered_json(nullptr);
    };
    // This must be a function that throws rather than an empty one: `unset` calls reset without
    // testing it, and would otherwise end in std::bad_function_call instead of a usage error.
    result.reset = [] {
        throw UsageError("currentPlan is not set from the terminal (a schedule command sets it)");
    };
    return result;
}

// The one token gives both the name and the getter, so they cannot disagree: weightUnit becomes
// row("weightUnit", ...) around Setting::weightUnit(). decltype(auto) passes a reference on as a
// reference, and each lambda has its own type, so row() is instantiated per setting.
#define OSTREL_SETTING_ROW(name) row(#name, []() -> decltype(auto) { return Setting::name(); })

// The order here is the order `settings list` prints. A setting becomes visible to the terminal by
// being added to this list.
std::vector<SettingRow> makeTable() {
    return {
        OSTREL_SETTING_ROW(activeFastingPlan),
        OSTREL_SETTING_ROW(activeFastingPlanStartDate),
        OSTREL_SETTING_ROW(activeFastingPlanActivationDate),
        OSTREL_SETTING_ROW(lastSkipDayDate),
        OSTREL_SETTING_ROW(socialUserId),
        OSTREL_SETTING_ROW(basicWindowLength),
        OSTREL_SETTING_ROW(basicWindowScheduleType),
        OSTREL_SETTING_ROW(scheduleTime),
        OSTREL_SETTING_ROW(fastingGoalRepeatStrategy),
        OSTREL_SETTING_ROW(fastingGoalTargetDuration),
        OSTREL_SETTING_ROW(planControlMode),
        OSTREL_SETTING_ROW(manualControlStartDate),
        OSTREL_SETTING_ROW(manualControlEndDate),
        OSTREL_SETTING_ROW(manualControlWindowDuration),
        OSTREL_SETTING_ROW(getReadyStartDate),
        OSTREL_SETTING_ROW(weightGraphDateRange),
        OSTREL_SETTING_ROW(weightGraphShowingWindows),
        OSTREL_SETTING_ROW(weightUnit),
        OSTREL_SETTING_ROW(hiddenWeights),
        OSTREL_SETTING_ROW(hideWeightsEarlierThanDate),
        OSTREL_SETTING_ROW(heightUnit),
        OSTREL_SETTING_ROW(lastWeightLogDate),
        OSTREL_SETTING_ROW(weightNotification),
        OSTREL_SETTING_ROW(windowHistoryMode),
        OSTREL_SETTING_ROW(hasSeenFastingDurationModal),
        OSTREL_SETTING_ROW(sendWindowOpenedNotification),
        OSTREL_SETTING_ROW(sendWindowClosedNotification),
        OSTREL_SETTING_ROW(sendHourBeforeFastingNotification),
        OSTREL_SETTING_ROW(sendHourBeforeWindowNotification),
        OSTREL_SETTING_ROW(sendHalfOfFastingNotification),
        OSTREL_SETTING_ROW(sendFiveHourReminderNotification),
        OSTREL_SETTING_ROW(sendTenHourReminderNotification),
        OSTREL_SETTING_ROW(firstDayOfWeek),
        OSTREL_SETTING_ROW(userHasUsedSiriExtension),
        OSTREL_SETTING_ROW(appleWatchIsPaired),
        OSTREL_SETTING_ROW(watchAppIsInstalled),
        OSTREL_SETTING_ROW(watchAppHasEverBeenInstalled),
        OSTREL_SETTING_ROW(watchComplicationEnabled),
        OSTREL_SETTING_ROW(skipEatingsDates),
        OSTREL_SETTING_ROW(firstMealTime),
        OSTREL_SETTING_ROW(lastMealTime),
        OSTREL_SETTING_ROW(triedFastContext),
        OSTREL_SETTING_ROW(goalContext),
        OSTREL_SETTING_ROW(weightGoal),
        OSTREL_SETTING_ROW(weightGoalUnit),
        OSTREL_SETTING_ROW(planStartWithFasting),
        OSTREL_SETTING_ROW(rateFPNumberInARow),
        OSTREL_SETTING_ROW(prevFeedback),
        OSTREL_SETTING_ROW(congratsScreenShownInARow),
        OSTREL_SETTING_ROW(recommendedPlan),
        OSTREL_SETTING_ROW(volumeUnit),
        OSTREL_SETTING_ROW(waterGoalCups),
        OSTREL_SETTING_ROW(waterPortion),
        OSTREL_SETTING_ROW(waterTrackerNotification),
        OSTREL_SETTING_ROW(challengesNotification),
        OSTREL_SETTING_ROW(lastDayOfChallengeDate),
        OSTREL_SETTING_ROW(endOfOnesChallengeDate),
        OSTREL_SETTING_ROW(orderedChallengesInRecomendation),
        OSTREL_SETTING_ROW(lastFPCompleteEventSentValue),
        currentPlanRow(),
    };
}

#undef OSTREL_SETTING_ROW

}  // namespace

// Built on the first call and never changed afterwards, so references and pointers to its rows
// stay valid while the program runs.
const std::vector<SettingRow>& settingsTable() {
    static const std::vector<SettingRow> table = makeTable();
    return table;
}

// The comparison is exact, including case. Names and keys are tested together row by row, so the
// earliest row matching by either one wins.
const SettingRow* findSetting(const std::string& nameOrKey) {
    for (const SettingRow& row : settingsTable())
        if (row.name == nameOrKey || row.key == nameOrKey) return &row;
    return nullptr;
}

}  // namespace ostrel::app
