/*
 * Supplies user-facing texts by looking up keys in the main bundle. Plain getters go through
 * localizedString to the LocalizedString overload without arguments; quoted uses the overload that
 * fetches a format and fills it, and the two window counts go to LocalizedPlural so that plural
 * rules apply. The comment strings describe a text's purpose and have no effect on the result.
 * Nothing is cached here, so a call asks the bundle again. Many keys are the English wording
 * itself, which makes a change of case or punctuation a change of key.
 */
#include "OstrelKit/foundation/LocalizedString.h"

#include "OstrelKit/foundation/LocalizedPlural.h"
#include "platform/i18n/Bundle.h"
#include "platform/i18n/Locale.h"

namespace ostrel {

namespace {

// Compared as a prefix of the language code in isEnglish.
constexpr const char* kEnglishLanguagePrefix = "en";
// Appended by eatingWindowReopened, whose key has no closing period of its own.
constexpr const char* kReopenedSuffix = ".";
// The screen title and the button title share one key.
constexpr const char* kScheduleKey = "Schedule";
// A symbolic key, unlike the keys that are English wording; the comment records the English form,
// with the placeholder for the quoted text.
constexpr const char* kQuotationKey = "string.quotation";
constexpr const char* kQuotationComment =
    "A quotation of some text. In English, this would be “%@”.";
// Looked up as a plural format, so its table entry has to take a count. The key for previous
// windows below works the same way.
constexpr const char* kEatingWindowCountKey = "count.pluralized";
constexpr const char* kEatingWindowCountComment =
    "Label for a statistic describing the user's eating window count. Lowercased if applicable.";
constexpr const char* kPreviousEatingWindowCountKey = "count.previous.pluralized";
constexpr const char* kPreviousEatingWindowCountComment =
    "Label for a statistic describing the user's total number of previous eating windows. "
    "Lowercased if applicable.";

// The one lookup behind every named text.
std::string localizedString(const std::string& key, const std::string& comment) {
    // The plain getters below meet here, so a change to how they fetch their text belongs in this
    // place. The name differs from the public LocalizedString only in the case of its first
    // letter.
    return LocalizedString(key, comment);
}

// Fetches the entry as a format rather than as finished text, then fills it. No locale is passed,
// whereas formatPlural hands over the current one.
std::string formatLookedUp(const std::string& key,
                           std::span<const platform::FormatArgument> arguments) {
    return platform::String::format(platform::Bundle::main().localizedFormat(key), nullptr,
                                    arguments);
}

}  // namespace

// Returns the entry as it stands, without filling placeholders; a text that has them needs an
// overload with arguments.
std::string LocalizedString(const std::string& key, const std::string&) {
    return platform::Bundle::main().localizedString(key);
}

std::string LocalizedString(const std::string& key, const platform::FormatArgument& argument,
                            const std::string&) {
    // The span views the caller's argument without copying it and is used only during this call.
    return formatLookedUp(key, std::span(&argument, 1));
}

std::string LocalizedString(const std::string& key, const platform::FormatArgument& first,
                            const platform::FormatArgument& second, const std::string&) {
    // A span needs its elements side by side, so the two separate references are gathered into a
    // local array, in the order given.
    const platform::FormatArgument arguments[] = {first, second};
    return formatLookedUp(key, arguments);
}

// Reads the current locale at the call. A missing language code counts as not English; "en" passes
// and "fr" does not.
bool ApplicationLanguage::isEnglish() {
    auto code = platform::Locale::current().languageCode();
    return code && code->size() >= 2 && code->starts_with(kEnglishLanguagePrefix);
}

// The text becomes a format argument, so the table decides which quotation marks surround it. In
// the English form given by the comment, tea becomes “tea”.
std::string String::quoted(const std::string& text) {
    return LocalizedString(kQuotationKey, text, kQuotationComment);
}

// Takes the integer overload of LocalizedPlural, so the form follows the count: 1 and 2 may select
// different wordings.
std::string String::numberOfEatingWindows(std::int64_t count) {
    return LocalizedPlural(kEatingWindowCountKey, count, kEatingWindowCountComment);
}

// Has its own key because the whole phrase varies with the count; adding a word for "previous" to
// the other text would fix the word order for all languages.
std::string String::numberOfPreviousEatingWindows(std::int64_t count) {
    return LocalizedPlural(kPreviousEatingWindowCountKey, count, kPreviousEatingWindowCountComment);
}

// One key serves both the screen title and the field label, so a translation has to suit both.
std::string String::weight() {
    return localizedString("Weight", "Title of the screen and field for the user's body weight");
}

std::string String::custom() {
    return localizedString("Custom", "Label for an option the user sets up themselves");
}

std::string String::done() {
    return localizedString("Done", "Title of a button that finishes the current task");
}

std::string String::save() {
    return localizedString("Save", "Title of a button that saves changes");
}

std::string String::cancel() {
    return localizedString("Cancel", "Title of a button that discards changes and goes back");
}

// The comment settles that this is a verb; the key alone could be read as a noun.
std::string String::view() {
    return localizedString("View", "Title of a button that shows an item");
}

// The trailing underscore is needed because delete is a C++ keyword. The key has none.
std::string String::delete_() {
    return localizedString("Delete", "Title of a button that deletes an item");
}

std::string String::edit() {
    return localizedString("Edit", "Title of a button that starts editing an item");
}

std::string String::ok() {
    return localizedString("OK", "Title of a button that acknowledges a message");
}

std::string String::yes() { return localizedString("Yes", "Affirmative answer to a question"); }

std::string String::no() { return localizedString("No", "Negative answer to a question"); }

// Shared by a label and a button, so the wording has to work as both.
std::string String::today() {
    return localizedString("Today", "The current day, as a label or a button that jumps to it");
}

// Uses the same key as scheduleVerb and therefore returns the same text in every language. Telling
// noun and verb apart in a translation would take two keys, as the differing comments do not reach
// the lookup.
std::string String::scheduleNoun() {
    return localizedString(
        kScheduleKey, "Title of a screen that shows the user's current eating window schedule");
}

std::string String::scheduleVerb() {
    return localizedString(
        kScheduleKey, "Title of a button that lets the user schedule an upcoming eating window");
}

std::string String::flexible() {
    return localizedString("Flexible", "Label for a window type without a fixed length");
}

// A complete phrase under its own key, not assembled from flexible and eatingWindow, so a
// translation can choose its own word order and inflection.
std::string String::flexibleEatingWindow() {
    return localizedString(
        "Flexible eating window",
        "Describes an eating window without a fixed end; it stays open until the user closes it");
}

// Separate from flexibleEatingWindow, since this wording leaves out "eating".
std::string String::flexibleWindow() {
    return localizedString("Flexible window", "Describes a window without a fixed end");
}

std::string String::timed() {
    return localizedString("Timed", "Label for a window type with a fixed length");
}

// The short form; eatingWindow has the full title under another key.
std::string String::window() { return localizedString("Window", "Short name of an eating window"); }

std::string String::eatingWindow() {
    return localizedString("Eating Window",
                           "Title for the period of the day in which the user eats");
}

std::string String::openWindow() {
    return localizedString("Open Window", "Title of a button that opens an eating window now");
}

std::string String::closeWindow() {
    return localizedString("Close Window",
                           "Title of a button that closes the current eating window");
}

// Not interchangeable with closeWindow: this wording stresses that the closing is immediate.
std::string String::closeNow() {
    return localizedString("Close Now",
                           "Title of a button that closes the current eating window immediately");
}

std::string String::timedWindow() {
    return localizedString("Timed window", "Describes an eating window with a fixed length");
}

// Differs from noWindow in naming the eating window; each has its own key and can be translated
// separately.
std::string String::noEatingWindow() {
    return localizedString("No eating window", "Shown when there is no eating window to describe");
}

std::string String::noWindow() {
    return localizedString("No window", "Shown when there is no window to describe");
}

// The key is lower case because the word is meant to stand within running text. A capitalised
// spelling would be a different key.
std::string String::fast() {
    return localizedString(
        "fast", "The period without food between two eating windows. Lowercased if applicable.");
}

std::string String::noFast() {
    return localizedString("No fast", "Shown when there is no fast to describe");
}

std::string String::fasting() {
    return localizedString("Fasting",
                           "Message noting that the user is currently fasting (not eating food)");
}

// Carries the same comment as fasting, so only the key separates the longer message from the short
// one.
std::string String::currentlyFasting() {
    return localizedString("Currently fasting",
                           "Message noting that the user is currently fasting (not eating food)");
}

std::string String::windowType() {
    return localizedString(
        "Window Type",
        "Title of the setting that chooses between a timed and a flexible eating window");
}

// The closing period is part of the key, so the text is already a full sentence and nothing is
// added here.
std::string String::eatingWindowUpdated() {
    return localizedString(
        "Updated your eating window.",
        "Confirmation that the user's changes to their eating window were saved");
}

std::string String::eatingWindowOpened() {
    return localizedString("Opened your eating window. Time to eat!",
                           "Confirmation that an eating window was opened");
}

// The period is joined on after the lookup, in every language. The table entry must therefore end
// without one, or the message would show two.
std::string String::eatingWindowReopened() {
    return localizedString("Reopened your eating window",
                           "Confirmation that a closed eating window was opened again. A period is "
                           "added after it.") +
           kReopenedSuffix;
}

// Unlike the reopened message, this one has its period inside the key.
std::string String::eatingWindowClosed() {
    return localizedString("Closed your eating window.",
                           "Confirmation that the current eating window was closed");
}

// A fragment without a placeholder: the start time is not filled in here and has to be joined on
// separately.
std::string String::startingAt() {
    return localizedString(
        "starting at",
        "Fragment before a start time, e.g. 'starting at 5:00 pm'. Lowercased if applicable.");
}

// The three dots belong to the key, which startingAt does not have. The end time is likewise not
// part of this text.
std::string String::endingAt() {
    return localizedString("ending at...",
                           "Fragment before an end time that follows, e.g. 'ending at... 9:00 pm'. "
                           "Lowercased if applicable.");
}

// The app's name is written into the key instead of being passed as an argument, so each
// translation contains it directly.
std::string String::welcomeToOstrel() {
    return localizedString("Welcome to Ostrel", "Greeting on the first screen the user sees");
}

std::string String::logWeight() {
    return localizedString("Log weight",
                           "Title of a button that records the user's current weight");
}

std::string String::unit() {
    return localizedString("Unit", "Title of the setting that chooses a unit of measurement");
}

// A full sentence including its period, unlike the button titles around it.
std::string String::cannotBeUndone() {
    return localizedString("This action cannot be undone.",
                           "Warning shown before an action that deletes data for good");
}

std::string String::about() {
    return localizedString("About", "Title of the screen with information about the app");
}

std::string String::settings() {
    return localizedString("Settings", "Title of the settings screen");
}

std::string String::customSchedule() {
    return localizedString("Custom Schedule", "Title of a schedule the user sets up day by day");
}

std::string String::windowNote() {
    return localizedString("Window Note",
                           "Title of the note the user wrote about an eating window");
}

std::string String::dashboard() {
    return localizedString("Dashboard", "Title of the main screen with the current state");
}

std::string String::calendar() {
    return localizedString("Calendar", "Title of the screen showing past eating windows by day");
}

std::string String::timeline() {
    return localizedString("Timeline",
                           "Title of the screen showing the stages of the current fast");
}

// A title in its own right, not built from eatingWindow, so that the adjective can agree with the
// noun in other languages.
std::string String::currentEatingWindow() {
    return localizedString("Current Eating Window",
                           "Title of the section about the eating window that is open now");
}

std::string String::startTime() {
    return localizedString("Start Time", "Label for the time an eating window begins");
}

std::string String::endTime() {
    return localizedString("End Time", "Label for the time an eating window ends");
}

// Adding, viewing and deleting a note each have a whole phrase as key; none is composed from a
// shared word for "note".
std::string String::addNote() {
    return localizedString("Add Note", "Title of a button that adds a note to an eating window");
}

std::string String::viewNote() {
    return localizedString("View Note",
                           "Title of a button that shows the note of an eating window");
}

std::string String::deleteNote() {
    return localizedString("Delete Note",
                           "Title of a button that deletes the note of an eating window");
}

std::string String::dismiss() {
    return localizedString("Dismiss",
                           "Title of a button that closes a message without acting on it");
}

std::string String::learnMore() {
    return localizedString("Learn More", "Title of a button that shows more information");
}

// Used for people and groups alike, so a translation must not assume a person.
std::string String::name() {
    return localizedString("Name", "Label for the name of a person or a group");
}

// The users' counterpart to description, which labels the text of a group.
std::string String::bio() {
    return localizedString("Bio", "Label for the short text a user writes about themselves");
}

std::string String::description() {
    return localizedString("Description", "Label for the text that describes a group");
}

// Shared by users and groups, as name is.
std::string String::location() {
    return localizedString("Location", "Label for the place a user or group is based");
}

std::string String::profile() { return localizedString("Profile", "Title of a user's profile"); }

std::string String::group() { return localizedString("Group", "Title of a social group of users"); }

std::string String::yourProfile() {
    return localizedString("Your Profile", "Title of the screen with the user's own profile");
}

std::string String::editProfile() {
    return localizedString("Edit Profile", "Title of a button that edits the user's profile");
}

std::string String::saveProfile() {
    return localizedString("Save Profile", "Title of a button that saves the user's profile");
}

std::string String::yourGroups() {
    return localizedString("Your Groups", "Title of the list of groups the user belongs to");
}

// The title of the joining screen; the button that performs the joining takes its text from join.
std::string String::joinGroup() {
    return localizedString("Join Group", "Title of the screen for joining a group");
}

std::string String::join() {
    return localizedString("Join", "Title of a button that joins a group");
}

// The screen's title, while createGroup words the button, so the two can differ in translation.
std::string String::newGroup() {
    return localizedString("New Group", "Title of the screen that creates a group");
}

std::string String::createProfile() {
    return localizedString("Create Profile", "Title of a button that creates the user's profile");
}

std::string String::createGroup() {
    return localizedString("Create Group", "Title of a button that creates a group");
}

std::string String::editGroup() {
    return localizedString("Edit Group", "Title of a button that edits a group");
}

std::string String::saveGroup() {
    return localizedString("Save Group", "Title of a button that saves a group");
}

std::string String::deleteGroup() {
    return localizedString("Delete Group", "Title of a button that deletes a group");
}

// Kept apart from deleteGroup: leaving and deleting are different actions and must not share a
// wording.
std::string String::leaveGroup() {
    return localizedString("Leave Group", "Title of a button that leaves a group");
}

std::string String::feed() {
    return localizedString("Feed", "Title of the list of recent activity in the user's groups");
}

std::string String::social() {
    return localizedString("Social", "Title of the tab with groups and friends");
}

// The length is fixed in the wording, with no argument and no plural form. Offering another length
// would need a new key or a plural format.
std::string String::reopenForAnotherHour() {
    return localizedString(
        "Reopen for another hour",
        "Title of a button that reopens a closed eating window for one more hour");
}

// The variant without a fixed end, beside the one-hour text above.
std::string String::reopenAsFlexibleWindow() {
    return localizedString(
        "Reopen as flexible window",
        "Title of a button that reopens a closed eating window without a fixed end");
}

// One label for two actions in sequence. The ampersand is an ordinary character of the key and
// must match the table as written.
std::string String::closeAndEdit() {
    return localizedString(
        "Close & Edit", "Title of a button that closes the eating window and opens it for editing");
}

// The key has an "e" after the "g"; the shorter spelling would be a different key.
std::string String::acknowledgements() {
    return localizedString("Acknowledgements",
                           "Title of the screen listing third-party software and its licences");
}

}  // namespace ostrel
