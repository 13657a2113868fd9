// Texts of String that write dates and times.
#include "OstrelKit/foundation/LocalizedString.h"
#include "platform/core/StringReplace.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/StringCase.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel {

namespace {

using Style = platform::DateFormatter::Style;

constexpr const char* kYearFormat = "yyyy";
constexpr const char* kYearSeparator = ", ";
constexpr const char* kItemOnDateKey = "%1@ on %2@";
constexpr const char* kItemOnDateComment =
    "Template for a label describing a some item recorded on a specific day. e.g '10 lbs on May "
    "2' or '5 hour eating widnow on August 3'";
constexpr const char* kOpenedAtKey = "opened.at.formatted";
constexpr const char* kOpenedAtComment =
    "Text noting that an eating window opened / began at a given time. (e.g. 'Opened at 5:00 "
    "pm')";
constexpr const char* kTimeRangeFormat = "%@ - %@";
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kNarrowNoBreakSpace = "\u202F";
constexpr const char* kBreakfastKey = "Breakfast";
constexpr const char* kBreakfastComment = "The first meal of the day.";
constexpr const char* kLunchKey = "Lunch";
constexpr const char* kLunchComment = "The second meal of the day.";
constexpr const char* kDinnerKey = "Dinner";
constexpr const char* kDinnerComment = "The third / last meal of the day.";
constexpr const char* kMealPromptKey = "What did you have for %@?";
constexpr const char* kMealPromptComment =
    "Message prompting the user to type in a note about their eating window. (e.g. 'What did "
    "you have for lunch?' or 'What did you have for dinner?').";

using platform::lowercased;

using platform::replaceAll;

// ICU writes a narrow no-break space before the day period ("5:00\u202FPM"); these texts
// are defined with an ordinary blank there.
std::string shortTime(platform::Date date) {
    std::string time =
        lowercased(platform::DateFormatter::localizedString(date, Style::none, Style::short_));
    replaceAll(time, kNarrowNoBreakSpace, " ");
    return time;
}

}  // namespace

std::string String::itemOnDate(const std::string& item, std::optional<platform::Date> date,
                               Style dateStyle, Style timeStyle) {
    if (!date) return item;
    std::string dateText = platform::DateFormatter::localizedString(*date, dateStyle, timeStyle);
    platform::DateFormatter yearFormatter;
    yearFormatter.setDateFormat(kYearFormat);
    std::string yearText = yearFormatter.string(platform::Date::now());
    // The year is dropped by matching text, not by comparing dates. In 2024 the pattern is ",
    // 2024", so "May 2, 2024" becomes "May 2", while "May 2, 2023" stays whole. A form such as "2
    // May 2024" has no comma before the year and keeps it. The separator belongs to the pattern
    // because removing the year alone would leave "May 2, ".
    replaceAll(dateText, kYearSeparator + yearText, "");
    // The numbered placeholders let a translation put the date before the item without changing
    // this call.
    return LocalizedString(kItemOnDateKey, item, dateText, kItemOnDateComment);
}

std::string string_detail::timeRange(platform::Date start, std::optional<platform::Date> end) {
    std::string startText = shortTime(start);
    if (!end) return LocalizedString(kOpenedAtKey, startText, kOpenedAtComment);
    // This format is not looked up, so the start comes first in every language. Only times are
    // written: a window that runs past midnight reads like "9:00 pm - 1:00 am".
    return platform::String::format(kTimeRangeFormat, {startText, shortTime(*end)});
}

// The hour alone picks the meal: 0 to 3 dinner, 4 to 10 breakfast, 11 to 15 lunch, 16 to 23
// dinner. A note at 1:30 therefore still asks about dinner. Each test relies on the ones before it
// having failed, so their order matters.
std::string String::whatDidYouHaveForDinner(platform::Date usingMostRelevantMealFor) {
    int hour = platform::Calendar::current().component(platform::Calendar::Component::hour,
                                                       usingMostRelevantMealFor);
    // The three names are held in locals because the choice below binds a reference to one of them
    // instead of copying it.
    std::string breakfast = LocalizedString(kBreakfastKey, kBreakfastComment);
    std::string lunch = LocalizedString(kLunchKey, kLunchComment);
    std::string dinner = LocalizedString(kDinnerKey, kDinnerComment);
    // Hour 11 is late morning: lunch is the meal most people have had or are having by then.
    const std::string& meal = hour <= 3    ? dinner
                              : hour <= 10 ? breakfast
                              : hour <= 15 ? lunch
                                           : dinner;
    // The meal names are stored capitalised, and lower-casing fits them into the middle of the
    // sentence.
    return LocalizedString(kMealPromptKey, lowercased(meal), kMealPromptComment);
}

std::string dateAndTimeString(platform::Date date) {
    std::string time = shortTime(date);
    // Done before the time goes into the sentence, so only the blanks inside "5:00 pm" become
    // unbreakable and a line can still wrap around "on". It must follow shortTime(), which turns
    // the narrow no-break space into the ordinary blank matched here.
    replaceAll(time, " ", kNoBreakSpace);
    return String::itemOnDate(time, date, Style::medium, Style::none);
}

}  // namespace ostrel
