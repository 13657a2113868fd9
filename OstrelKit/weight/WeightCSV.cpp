/*
 * Writes weight records as CSV text and reads such text back into new records. Export puts
 * kilograms in the first column whatever the preferred unit, so import can take that column
 * without asking about units. Import turns the dates of the existing records into keys, parses the
 * rows, and counts each row as unreadable, already logged or new. Both directions take their date
 * format from the same function, and newWeightsFromCSV is the same pass as readWeightCSV with the
 * counts dropped.
 */
#include "OstrelKit/weight/WeightCSV.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "OstrelKit/foundation/CSVField.h"
#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/foundation/DoubleText.h"
#include "OstrelKit/foundation/LocalizedString.h"

namespace ostrel {

namespace {

constexpr const char* kDateTimePattern = "M/d/yy, h:mm:ss a";
constexpr const char* kLocaleIdentifier = "en-US";
constexpr char kSeparator = ',';
constexpr const char* kDateTimeJoiner = ", ";

std::string weightTitle(WeightUnit unit) {
    return LocalizedString(
               "Weight",
               "Title of the 'Weight' tab, where uses can a graph of their body weight history") +
           " (" + std::string(abbreviation(unit)) + ")";
}

std::string header(WeightUnit preferredUnit) {
    std::string line = csvField(weightTitle(WeightUnit::kilograms));
    line += kSeparator;
    line += csvField(LocalizedString("Date", "Some date on the calendar"));
    line += kSeparator;
    line += csvField(LocalizedString("Time", "Some time of the day"));
    line += kSeparator;
    line += csvField(LocalizedString(
        "Original Source",
        "The original app source of a logged weight (they can get imported from other apps)"));
    // weightCSV tests the same condition for its rows; the two must change together, or titles and
    // values no longer line up.
    if (preferredUnit != WeightUnit::kilograms) {
        line += kSeparator;
        line += csvField(weightTitle(preferredUnit));
    }
    return line;
}

bool isLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The decimal number the text begins with (after white space); 0 when there is none.
double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isLeadingSpace(text[i])) ++i;
    bool negative = false;
    // from_chars takes no plus sign, so the sign is consumed here and the check below sees what
    // follows it: "+72.5 kg" gives 72.5, "+-72" gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only digits or a point may start the number: no "inf", "nan" or hexadecimal forms.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0;
    double value = 0;
    // Out of range is no body weight either: it reads as 0 and the row is skipped.
    if (std::from_chars(text.data() + i, text.data() + text.size(), value).ec != std::errc())
        return 0;
    return negative ? -value : value;
}

}  // namespace

platform::DateFormatter weightCSVDateFormatter() {
    platform::DateFormatter formatter;
    formatter.setLocale(platform::Locale(kLocaleIdentifier));
    formatter.setDateFormat(kDateTimePattern);
    return formatter;
}

// The records must not be null. The line feed goes in front of each record, so an empty list gives
// the header line alone.
std::string weightCSV(const std::vector<std::shared_ptr<LoggedWeight>>& kilogramWeights,
                      WeightUnit preferredUnit) {
    const auto formatter = weightCSVDateFormatter();
    std::string text = header(preferredUnit);
    for (const auto& weight : kilogramWeights) {
        text += '\n';
        text += doubleDescription(weight->weight());
        text += kSeparator;
        text += formatter.string(weight->date());  // not quoted: it fills the Date and Time columns
        text += kSeparator;
        text += csvField(weight->source().name);
        if (preferredUnit != WeightUnit::kilograms) {
            text += kSeparator;
            text += doubleDescription(convertWeightFromKilograms(preferredUnit, weight->weight()));
        }
    }
    return text;
}

std::vector<std::shared_ptr<LoggedWeight>> newWeightsFromCSV(
    std::string_view text, const std::vector<std::shared_ptr<LoggedWeight>>& existing) {
    return readWeightCSV(text, existing).weights;
}

WeightCSVRows readWeightCSV(std::string_view text,
                            const std::vector<std::shared_ptr<LoggedWeight>>& existing) {
    const auto formatter = weightCSVDateFormatter();
    std::unordered_set<std::string> existingKeys;
    existingKeys.reserve(existing.size());
    // The pattern has no fractions of a second, so a record stored at 3:04:05.7 PM shares its key
    // with a row that says 3:04:05 PM. Comparing the dates themselves would import that row again.
    for (const auto& weight : existing) existingKeys.insert(formatter.string(weight->date()));

    const CSVParser parser(text, CSVParser::kDefaultSeparator, std::nullopt,
                           CSVParser::DoubledQuotes::unescaped);
    WeightCSVRows rows;
    // Each row adds to exactly one of unreadableRowCount, loggedRowCount and weights, so those
    // three sum to this count.
    rows.rowCount = parser.rows().size();
    rows.unclosedQuoteLine = parser.unclosedQuoteLine();
    for (const auto& row : parser.rows()) {
        // A row too short for a date and time gets weight 0. The date is read only for a weight
        // above 0, so row[1] and row[2] are touched only where they exist.
        const double weight = row.size() < 3 ? 0 : leadingNumber(row[0]);
        const auto date = std::isfinite(weight) && weight > 0
                              ? formatter.date(row[1] + kDateTimeJoiner + row[2])
                              : std::nullopt;
        if (!date) {
            ++rows.unreadableRowCount;
            continue;
        }
        // Rows of this text are not added to the keys: two rows of one second both count.
        if (existingKeys.contains(formatter.string(*date))) {
            ++rows.loggedRowCount;
            continue;
        }
        // The row's source column is not read: the new record names this app even if the export
        // named another.
        rows.weights.push_back(
            std::make_shared<LoggedWeight>(*date, weight, DataSource::currentApp()));
    }
    return rows;
}

}  // namespace ostrel
