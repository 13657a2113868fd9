/*
 * Turns eating windows into CSV text and reads such text back. Both directions use the same fixed
 * locale for days and times, while the header titles follow the user's language, so reading goes
 * by column position and not by title. read() and firstUnstorableRow() both send their rows
 * through a RowReader, so they agree on which rows give a window. importData() hands the windows
 * read to importWindows(), which applies the history's rules.
 */
#include "OstrelKit/manager/WindowCSV.h"

#include <algorithm>
#include <unordered_map>

#include "OstrelKit/foundation/CSVField.h"
#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/foundation/DateFormatting.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/files/FileManager.h"

namespace ostrel {

namespace {

// Shared by writer and reader: text written under one language setting must still read under
// another.
constexpr const char* kLocaleIdentifier = "en-US";
constexpr char kSeparator = ',';
constexpr char kLineFeed = '\n';

std::string header(bool withNoteImages) {
    std::string line =
        csvField(LocalizedString("Day", "Title of a column of data that contains dates"));
    line += kSeparator;
    line += csvField(LocalizedString(
        "Start Time",
        "Title of a column of data that contains the starting times of eating windows"));
    line += kSeparator;
    line += csvField(LocalizedString(
        "End Time", "Title of a column of data that contains the ending times of eating windows"));
    line += kSeparator;
    line += csvField(LocalizedString(
        "Note Text", "Title of a column of data that contains an eating window note"));
    if (withNoteImages) {
        line += kSeparator;
        line += csvField(LocalizedString(
            "Note Image ID", "Title of a column of data that contains a note image identifier"));
    }
    return line;
}

std::string dayField(Date date, const platform::Locale& locale) {
    std::string day = DateFormatting::dateString(date, platform::DateFormatter::Style::long_,
                                                 DateFormatting::IncludeYear::always, locale);
    // A long en-US date holds the separator: "March 5, 2024" becomes "March 5 2024".
    day.erase(std::remove(day.begin(), day.end(), ','), day.end());
    return day;
}

// Adds a ban on backslashes and a length limit to the platform's test. The limit counts bytes, so
// a name with non-ASCII letters reaches it with fewer characters.
bool isBareFileName(std::string_view name) {
    return platform::FileManager::isBareFileName(name) &&
           name.find('\\') == std::string_view::npos &&
           name.size() <= WindowCSV::kMaximumFileNameBytes;
}

// Reads the rows of one text: the day and time formatters are made once, a row's day is
// read once for both its times, and each time text once for all rows (the same text gives
// the same time of day).
class RowReader {
  public:
    explicit RowReader(const platform::Locale& locale) {
        days_.setDateStyle(platform::DateFormatter::Style::long_);
        days_.setTimeStyle(platform::DateFormatter::Style::none);
        days_.setLocale(locale);
        times_.setDateStyle(platform::DateFormatter::Style::none);
        times_.setTimeStyle(platform::DateFormatter::Style::short_);
        times_.setLocale(locale);
    }

    // The day and time as DateFormatting::date(day, time, locale) reads them.
    std::optional<Date> date(const std::optional<Date>& day, const std::string& timeText) {
        if (!day) return std::nullopt;
        // A text that does not read is remembered too, as an empty optional, so a bad time
        // repeated over many rows is parsed once.
        auto found = timesRead_.find(timeText);
        if (found == timesRead_.end())
            found = timesRead_.emplace(timeText, times_.date(timeText)).first;
        if (!found->second) return std::nullopt;
        return withTimeComponent(*day, *found->second);
    }

    // Null when the row has fewer than three fields or its day, start or end does not read. Note
    // and image are optional columns, and fields after the fifth are ignored.
    std::shared_ptr<Window> window(const std::vector<std::string>& row) {
        if (row.size() < 3) return nullptr;
        const std::optional<Date> day = days_.date(row[0]);
        const auto start = date(day, row[1]);
        if (!start) return nullptr;
        auto end = date(day, row[2]);
        if (!end) return nullptr;
        // Both times were put on the row's one day, so 20:00 to 02:00 first gives an end 18 hours
        // before the start; the added day makes it a six-hour window. Equal times stay a window of
        // no length.
        if (*end < *start) end = addingDays(*end, 1);  // across midnight
        if (*end < *start) return nullptr;

        auto window = std::make_shared<Window>(*start, *end);
        if (row.size() > 3 && row[3] != WindowCSV::kAbsentMarker) window->setNoteText(row[3]);
        // An image field that is refused clears only the image name; the row still gives its
        // window.
        if (row.size() > 4) window->setNoteImageName(WindowCSV::noteImageName(row[4]));
        return window;
    }

  private:
    platform::DateFormatter days_;
    platform::DateFormatter times_;
    std::unordered_map<std::string, std::optional<Date>> timesRead_;
};

}  // namespace

std::optional<std::string> WindowCSV::noteImageName(std::string_view field) {
    // The field is tested before the suffix is added, because an empty field would otherwise
    // become ".jpg" and pass as a name.
    if (field == kAbsentMarker || !isBareFileName(field)) return std::nullopt;
    std::string name(field);
    if (!name.ends_with(kNoteImageSuffix)) name += kNoteImageSuffix;
    // The suffix can push a name over the limit: 251 bytes grow to 255 and pass, 252 grow to 256
    // and are refused.
    if (!isBareFileName(name)) return std::nullopt;
    return name;
}

std::optional<WindowCSV::UnstorableRow> WindowCSV::firstUnstorableRow(std::string_view text) {
    RowReader reader{platform::Locale(kLocaleIdentifier)};
    const CSVParser parser(text, CSVParser::kDefaultSeparator, std::nullopt,
                           CSVParser::DoubledQuotes::unescaped);
    std::size_t number = 0;
    for (const auto& row : parser.rows()) {
        // Counted before the row is read, so rows that give no window keep their number and the
        // result points at the row's place in the text.
        ++number;
        const auto window = reader.window(row);
        // The import leaves such a row out as well, so it has nothing to store.
        if (!window) continue;
        if (auto problem = WindowManager::storingProblem(*window))
            return UnstorableRow{number, std::move(*problem)};
    }
    return std::nullopt;
}

std::string WindowManager::generateTextRepresentation(
    const std::vector<std::shared_ptr<Window>>& windows, bool withNoteImages) {
    const platform::Locale locale(kLocaleIdentifier);
    std::string text = header(withNoteImages);
    for (const auto& window : windows) {
        // Written before each row instead of after it, which leaves no line feed at the end;
        // without windows the text is the header alone.
        text += kLineFeed;
        text += csvField(dayField(window->startDate(), locale));
        text += kSeparator;
        text += csvField(DateFormatting::timeString(window->startDate(), locale));
        text += kSeparator;
        // A window without an end is written with its start as its end, so that the column always
        // holds a time.
        text += csvField(
            DateFormatting::timeString(window->endDate().value_or(window->startDate()), locale));
        text += kSeparator;
        const auto& note = window->noteText();
        text +=
            note && *note != WindowCSV::kAbsentMarker ? csvField(*note) : WindowCSV::kAbsentMarker;
        if (withNoteImages) {
            text += kSeparator;
            const auto& image = window->noteImageName();
            text += image ? csvField(*image) : WindowCSV::kAbsentMarker;
        }
    }
    return text;
}

WindowCSV::Rows WindowCSV::read(std::string_view text) {
    RowReader reader{platform::Locale(kLocaleIdentifier)};
    const CSVParser parser(text, CSVParser::kDefaultSeparator, std::nullopt,
                           CSVParser::DoubledQuotes::unescaped);
    Rows rows;
    // After the loop this equals the number of windows plus unreadableRowCount, since each row
    // adds to exactly one of them.
    rows.rowCount = parser.rows().size();
    rows.unclosedQuoteLine = parser.unclosedQuoteLine();
    for (const auto& row : parser.rows()) {
        if (auto window = reader.window(row)) {
            rows.windows.push_back(std::move(window));
        } else {
            ++rows.unreadableRowCount;
        }
    }
    return rows;
}

std::vector<std::shared_ptr<Window>> WindowManager::importData(
    std::string_view fromTextRepresentation) {
    // Only the windows go on; the row counts and the unclosed quote line are not passed to the
    // caller.
    return importWindows(WindowCSV::read(fromTextRepresentation).windows);
}

void WindowManager::deleteAllData() {
    // Clearing the current window comes first and ends in its observer before any search of the
    // history, so the old schedule is not asked for a replacement. The handlers called by these
    // first two steps still see the old history.
    setCurrentWindow(nullptr);
    setSchedule(nullptr);
    setPreviousWindows({});
    dateCreated_ = now();
    // Reported last, so the update handler finds the emptied state and the new creation date.
    report(Domain::eatingWindowSchedule(), now());
}

}  // namespace ostrel
