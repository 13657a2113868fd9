// Duration wording of String: minutes, half hours and the "½" sign.
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "OstrelKit/foundation/LocalizedPlural.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/core/StringReplace.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel {

namespace {

constexpr double kSecondsPerHour = 3600;
constexpr double kSecondsPerMinute = 60;

constexpr const char* kEatingWindowMinutesKey = "duration.minutes.pluralized";
constexpr const char* kEatingWindowMinutesComment =
    "Subtitle describing a window with a certain N-minute duration. In English, this does not "
    "need to be translated for plurals ('1 minute eating window' and '2 minute eating window' "
    "are both correct).";
constexpr const char* kEatingWindowHoursKey = "duration.pluralized";
constexpr const char* kEatingWindowHoursComment =
    "Subtitle describing an eating window with a certain N-hour duration. In English, this does "
    "not need to be translated for plurals ('1 hour eating window' and '2 hour eating window' "
    "are both correct).";
constexpr const char* kWindowMinutesKey = "duration.window.minutes.pluralized";
constexpr const char* kWindowMinutesComment =
    "Subtitle describing a window with a certain N-minute duration. In English, this does not "
    "need to be translated for plurals ('1 minute window' and '2 minute window' are both "
    "correct).";
constexpr const char* kWindowHoursKey = "duration.window.pluralized";
constexpr const char* kWindowHoursComment =
    "Subtitle describing a window with a certain N-hour duration. In English, this does not "
    "need to be translated for plurals ('1 hour window' and '2 hour window' are both correct).";
constexpr const char* kHoursKey = "hours.pluralized";
constexpr const char* kHourFragmentKey = "hour.fragment.singular.pluralized";
constexpr const char* kHoursComment =
    "Some number of hours. Used as the duration of an eating window or a fast.";
constexpr const char* kMinutesKey = "minutes.pluralized";
constexpr const char* kMinuteFragmentKey = "minute.fragment.singular.pluralized";
constexpr const char* kMinutesComment =
    "Some number of minutes. Used as the duration of a short eating window or a fast.";
constexpr const char* kFastHoursKey = "%.01f hour fast";
constexpr const char* kFastHoursComment =
    "Subtitle describing a fast with a certain N-hour duration. e.g. '1 hour eating window'. "
    "Assume singular-case.";

// Stands for the start of the text, so that a pattern can match a leading number only. Without it
// "0.5" would also match inside "10.5 hours" and give "1½ hours"; with it the result is "10½
// hours".
constexpr const char* kStartMarker = "|";
// The pairs run from top to bottom, each on the result of the one before. "|0.5 hours" becomes "|½
// hours", then "|½ hour", then "½ hour"; "|2.5 hours" becomes "|2½ hours" and keeps its plural, as
// no marker stands directly before the sign. The "|0" forms must precede the bare ".5" and ",5",
// the singular step needs the sign already in place, and the marker goes last because earlier
// patterns depend on it.
constexpr std::array<std::pair<const char*, const char*>, 9> kHalfHourRewrites = {{
    {".0", ""},
    {",0", ""},
    {"|0.5", "|½"},
    {"|0,5", "|½"},
    {".5", "½"},
    {",5", "½"},
    {"|½ hours", "|½ hour"},
    {"|0½", "½"},
    {"|", ""},
}};
constexpr std::array<const char*, 2> kWholeFractionSuffixes = {".0", ",0"};

using platform::replaceAll;

// Every bound inclusive; NaN falls outside and is worded in half hours.
bool isInMinutesBand(double seconds) {
    // The gap around 30 minutes lets 1740 to 1860 seconds read as half an hour. So 1739 seconds is
    // worded as 28 minutes, 1740 as 0.5 hours. Lengths under a minute or above 3540 seconds go to
    // half hours too: 30 seconds rounds to 0, 3541 seconds to 1.
    return seconds >= 60 && seconds <= 3540 && !(seconds >= 1740 && seconds <= 1860);
}

// Halves round away from zero: 0.25 h gives 0.5, 0.75 h gives 1.
double halfHours(double seconds) { return std::round(2 * (seconds / kSecondsPerHour)) / 2; }

std::int64_t wholeMinutes(double seconds) {
    // Drops started minutes instead of rounding: 119 seconds count as 1 minute.
    double minutes = std::trunc(seconds / kSecondsPerMinute);
    // Converting a double beyond the 64-bit range is undefined, so such values are clamped first.
    // The upper test includes equality because 2^63 is one more than the largest integer, while
    // -2^63 still fits and is left to the cast.
    if (minutes >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (minutes < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(minutes);
}

// The unit is chosen in seconds: 0.75 hours is 2700 seconds and gives 45 minutes, while 2.3 hours
// is 8280 seconds and rounds to 2.5 hours. Unlike windowDurationText(), this returns the plural
// text without the "½" rewriting.
std::string eatingWindowDurationText(double hours) {
    double seconds = hours * kSecondsPerHour;
    if (isInMinutesBand(seconds)) {
        return LocalizedPlural(kEatingWindowMinutesKey, wholeMinutes(seconds),
                               kEatingWindowMinutesComment);
    }
    return LocalizedPlural(kEatingWindowHoursKey, halfHours(seconds), kEatingWindowHoursComment);
}

std::string windowDurationText(std::optional<double> hours) {
    if (!hours) return String::flexibleWindow();
    double seconds = *hours * kSecondsPerHour;
    if (isInMinutesBand(seconds)) {
        return LocalizedPlural(kWindowMinutesKey, wholeMinutes(seconds), kWindowMinutesComment);
    }
    // Only the hours text needs the rewriting, since the minutes above are whole numbers. A text
    // with "2.5 hour window" comes out as "2½ hour window".
    return String::usingFractionalHalfHourSymbol(
        LocalizedPlural(kWindowHoursKey, halfHours(seconds), kWindowHoursComment));
}

// Applies no band check; the caller decides that minutes are wanted. The flag changes only the
// key, not the number.
std::string minutesText(double seconds, bool singularFragment) {
    return LocalizedPlural(singularFragment ? kMinuteFragmentKey : kMinutesKey,
                           wholeMinutes(seconds), kMinutesComment);
}

}  // namespace

std::string String::usingFractionalHalfHourSymbol(std::string_view text) {
    std::string result = kStartMarker + std::string(text);
    for (const auto& [pattern, replacement] : kHalfHourRewrites)
        replaceAll(result, pattern, replacement);
    return result;
}

std::string String::eatingWindowDurationHours(double hours) {
    return eatingWindowDurationText(hours);
}

std::string String::eatingWindowDurationSeconds(std::optional<double> seconds) {
    if (!seconds) return flexibleEatingWindow();
    return eatingWindowDurationText(*seconds / kSecondsPerHour);
}

std::string String::windowDurationHours(std::optional<double> hours) {
    return windowDurationText(hours);
}

std::string String::fastDuration(std::optional<double> seconds,
                                 PresentationStyle presentationStyle) {
    if (!seconds) {
        return presentationStyle == PresentationStyle::compact ? fasting() : currentlyFasting();
    }
    // The looked-up text is itself the format, so a translation has to keep the placeholder for
    // the number. Fasts skip the minutes band: 45 minutes is 0.75 hours, rounds to 1 and reads "1
    // hour fast".
    std::string text = platform::String::format(LocalizedString(kFastHoursKey, kFastHoursComment),
                                                {halfHours(*seconds)});
    // Both decimal signs are covered, as a translation may write either. "16.0 hour fast" loses
    // its ".0", while "16.5 hour fast" stays as it is.
    for (const char* suffix : kWholeFractionSuffixes) replaceAll(text, suffix, "");
    return text;
}

std::string String::numberOfHours(double hours, bool usingSingularFragment) {
    // Going through seconds gives both entry points the same choice between minutes and hours.
    return numberOfHoursForDuration(hours * kSecondsPerHour, usingSingularFragment);
}

std::string String::numberOfHoursForDuration(std::optional<double> seconds,
                                             bool usingSingularFragment) {
    // Zero lies outside the minutes band, so a missing duration is worded as 0 hours, not 0
    // minutes.
    double duration = seconds.value_or(0);
    if (isInMinutesBand(duration)) return minutesText(duration, usingSingularFragment);
    return usingFractionalHalfHourSymbol(LocalizedPlural(
        usingSingularFragment ? kHourFragmentKey : kHoursKey, halfHours(duration), kHoursComment));
}

std::string String::numberOfMinutes(double seconds, bool usingSingularFragment) {
    // Bypasses the band, so 5400 seconds give 90 minutes instead of 1½ hours.
    return minutesText(seconds, usingSingularFragment);
}

}  // namespace ostrel
