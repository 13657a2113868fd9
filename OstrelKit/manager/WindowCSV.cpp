#include "OstrelKit/manager/WindowCSV.h"

#include <algorithm>

#include "OstrelKit/foundation/CSVField.h"
#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/foundation/DateFormatting.h"
#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/LocalizedString.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/files/FileManager.h"

namespace ostrel {

namespace {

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
    day.erase(std::remove(day.begin(), day.end(), ','), day.end());
    return day;
}

bool isBareFileName(std::string_view name) {
    return platform::FileManager::isBareFileName(name) &&
           name.find('\\') == std::string_view::npos &&
           name.size() <= WindowCSV::kMaximumFileNameBytes;
}

std::shared_ptr<Window> parseWindowRow(const std::vector<std::string>& row,
                                       const platform::Locale& locale) {
    if (row.size() < 3) return nullptr;
    const auto start = DateFormatting::date(row[0], row[1], locale);
    if (!start) return nullptr;
    auto end = DateFormatting::date(row[0], row[2], locale);
    if (!end) return nullptr;
    if (*end < *start) end = addingDays(*end, 1);  // across midnight
    if (*end < *start) return nullptr;

    auto window = std::make_shared<Window>(*start, *end);
    if (row.size() > 3 && row[3] != WindowCSV::kAbsentMarker) window->setNoteText(row[3]);
    if (row.size() > 4) window->setNoteImageName(WindowCSV::noteImageName(row[4]));
    return window;
}

}  // namespace

std::optional<std::string> WindowCSV::noteImageName(std::string_view field) {
    if (field == kAbsentMarker || !isBareFileName(field)) return std::nullopt;
    std::string name(field);
    if (!name.ends_with(kNoteImageSuffix)) name += kNoteImageSuffix;
    if (!isBareFileName(name)) return std::nullopt;
    return name;
}

std::optional<WindowCSV::UnstorableRow> WindowCSV::firstUnstorableRow(std::string_view text) {
    const platform::Locale locale(kLocaleIdentifier);
    const CSVParser parser(text, CSVParser::kDefaultSeparator, std::nullopt,
                           CSVParser::DoubledQuotes::unescaped);
    std::size_t number = 0;
    for (const auto& row : parser.rows()) {
        ++number;
        const auto window = parseWindowRow(row, locale);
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
        text += kLineFeed;
        text += csvField(dayField(window->startDate(), locale));
        text += kSeparator;
        text += csvField(DateFormatting::timeString(window->startDate(), locale));
        text += kSeparator;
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
    const platform::Locale locale(kLocaleIdentifier);
    const CSVParser parser(text, CSVParser::kDefaultSeparator, std::nullopt,
                           CSVParser::DoubledQuotes::unescaped);
    Rows rows;
    rows.rowCount = parser.rows().size();
    rows.unclosedQuoteLine = parser.unclosedQuoteLine();
    for (const auto& row : parser.rows()) {
        if (auto window = parseWindowRow(row, locale)) {
            rows.windows.push_back(std::move(window));
        } else {
            ++rows.unreadableRowCount;
        }
    }
    return rows;
}

std::vector<std::shared_ptr<Window>> WindowManager::importData(
    std::string_view fromTextRepresentation) {
    return importWindows(WindowCSV::read(fromTextRepresentation).windows);
}

void WindowManager::deleteAllData() {
    setCurrentWindow(nullptr);
    setSchedule(nullptr);
    setPreviousWindows({});
    dateCreated_ = now();
    report(Domain::eatingWindowSchedule(), now());
}

}  // namespace ostrel
