#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/StringFormat.h"

namespace ostrel {

// The texts of a window are defined beside it (schedules/WindowTexts.cpp).
class Window;

// The localised text of key from the app's main table; the key itself when no table has it.
// The comment is for translators only. Any thread.
std::string LocalizedString(const std::string& key, const std::string& comment);
// The localised text used as a format without a locale and filled with the argument(s);
// a faulty translated format yields its own text.
std::string LocalizedString(const std::string& key, const platform::FormatArgument& argument,
                            const std::string& comment);
std::string LocalizedString(const std::string& key, const platform::FormatArgument& first,
                            const platform::FormatArgument& second, const std::string& comment);

struct ApplicationLanguage {
    // Whether the current locale's language code begins with "en".
    static bool isEnglish();
};

// The framework's user-visible texts. Every member looks its text up anew in the current
// language and may be called from any thread.
struct String {
    enum class PresentationStyle { regular, compact };
    static constexpr PresentationStyle systemPreferredPresentationStyle =
        PresentationStyle::regular;

    // Named texts; `delete` is a keyword, hence delete_().
    static std::string weight();
    static std::string custom();
    static std::string done();
    static std::string save();
    static std::string cancel();
    static std::string view();
    static std::string delete_();
    static std::string edit();
    static std::string ok();
    static std::string yes();
    static std::string no();
    static std::string today();
    static std::string scheduleNoun();
    static std::string scheduleVerb();
    static std::string flexible();
    static std::string flexibleEatingWindow();
    static std::string flexibleWindow();
    static std::string timed();
    static std::string window();
    static std::string eatingWindow();
    static std::string openWindow();
    static std::string closeWindow();
    static std::string closeNow();
    static std::string timedWindow();
    static std::string noEatingWindow();
    static std::string noWindow();
    static std::string fast();
    static std::string noFast();
    static std::string fasting();
    static std::string currentlyFasting();
    static std::string windowType();
    static std::string eatingWindowUpdated();
    static std::string eatingWindowOpened();
    static std::string eatingWindowReopened();
    static std::string eatingWindowClosed();
    static std::string startingAt();
    static std::string endingAt();
    static std::string welcomeToOstrel();
    static std::string logWeight();
    static std::string unit();
    static std::string cannotBeUndone();
    static std::string about();
    static std::string settings();
    static std::string customSchedule();
    static std::string windowNote();
    static std::string dashboard();
    static std::string calendar();
    static std::string timeline();
    static std::string currentEatingWindow();
    static std::string startTime();
    static std::string endTime();
    static std::string addNote();
    static std::string viewNote();
    static std::string deleteNote();
    static std::string dismiss();
    static std::string learnMore();
    static std::string name();
    static std::string bio();
    static std::string description();
    static std::string location();
    static std::string profile();
    static std::string group();
    static std::string yourProfile();
    static std::string editProfile();
    static std::string saveProfile();
    static std::string yourGroups();
    static std::string joinGroup();
    static std::string join();
    static std::string newGroup();
    static std::string createProfile();
    static std::string createGroup();
    static std::string editGroup();
    static std::string saveGroup();
    static std::string deleteGroup();
    static std::string leaveGroup();
    static std::string feed();
    static std::string social();
    static std::string reopenForAnotherHour();
    static std::string reopenAsFlexibleWindow();
    static std::string closeAndEdit();
    static std::string acknowledgements();

    // The text in the language's quotation marks: “text” in English.
    static std::string quoted(const std::string& text);
    // Half hours written with "½": "0.5 hours" -> "½ hour", "2.5 hours" -> "2½ hours",
    // "1.0 hour" -> "1 hour", "0,5 h" -> "½ h".
    static std::string usingFractionalHalfHourSymbol(std::string_view text);

    // Durations below: whole minutes for 1 to 59 minutes except 29 to 31, otherwise half
    // hours. Only the window's start and end are read. No window gives noEatingWindow(), an open
    // one flexibleEatingWindow().
    static std::string eatingWindowDuration(const std::shared_ptr<const Window>& window);
    static std::string eatingWindowDurationHours(double hours);
    // No value gives flexibleEatingWindow().
    static std::string eatingWindowDurationSeconds(std::optional<double> seconds);
    // Half hours with "½"; no window, an open one or no value gives flexibleWindow().
    static std::string windowDuration(const std::shared_ptr<const Window>& window);
    static std::string windowDurationHours(std::optional<double> hours);
    // "16 hour fast" in half hours without "½"; no value: "Fasting" (compact) or
    // "Currently fasting" (regular).
    static std::string fastDuration(std::optional<double> seconds,
                                    PresentationStyle presentationStyle);
    // Hours with "½", or minutes inside the minutes band; no duration counts as 0 hours.
    static std::string numberOfHours(double hours, bool usingSingularFragment);
    static std::string numberOfHoursForDuration(std::optional<double> seconds,
                                                bool usingSingularFragment);
    // Whole minutes, whatever the length.
    static std::string numberOfMinutes(double seconds, bool usingSingularFragment);
    static std::string numberOfEatingWindows(std::int64_t count);
    static std::string numberOfPreviousEatingWindows(std::int64_t count);

    // "item on date" in the current locale; the year is dropped for a date of this year
    // written with ", year". No date gives the item unchanged.
    static std::string itemOnDate(const std::string& item, std::optional<platform::Date> date,
                                  platform::DateFormatter::Style dateStyle,
                                  platform::DateFormatter::Style timeStyle);
    // "5:00 pm - 9:00 pm", or "Opened at 5:00 pm" for an open window.
    static std::string timeRange(const Window& window);
    // "What did you have for lunch?", with the meal of the date's hour in the current calendar.
    static std::string whatDidYouHaveForDinner(platform::Date usingMostRelevantMealFor);
};

// "5:00 pm on May 2": the short time, lower-cased with no-break spaces, on the medium date.
std::string dateAndTimeString(platform::Date date);

namespace string_detail {
// String::timeRange of a window with that start and end (none when open).
std::string timeRange(platform::Date start, std::optional<platform::Date> end);
}  // namespace string_detail

}  // namespace ostrel
