#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OstrelKit/settings/WeightUnit.h"
#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/i18n/DateFormatter.h"

namespace ostrel {

// The date and time of a weight row, "1/2/24, 3:04:05 PM", in en-US and the current time
// zone. The pattern is fixed rather than taken from the locale data, whose spaces change
// between releases, so a file written here reads anywhere.
platform::DateFormatter weightCSVDateFormatter();

// The whole CSV text of the weights (kilograms): a header line, then a line feed and one
// line per weight, with the value in `preferredUnit` as a fifth column unless that is
// kilograms. Fields that hold a comma, a quote, a carriage return or a line feed are
// quoted with their quotes doubled (RFC 4180); the date and time stay two columns.
std::string weightCSV(const std::vector<std::shared_ptr<LoggedWeight>>& kilogramWeights,
                      WeightUnit preferredUnit);

// The weights of the rows of a CSV text (kilograms, this app as their source) whose
// formatted second is not among those of `existing`, in row order. Rows that cannot be
// read are skipped.
std::vector<std::shared_ptr<LoggedWeight>> newWeightsFromCSV(
    std::string_view text, const std::vector<std::shared_ptr<LoggedWeight>>& existing);

// What newWeightsFromCSV reads, with the count of each kind of row.
struct WeightCSVRows {
    // The new weights, as newWeightsFromCSV gives them.
    std::vector<std::shared_ptr<LoggedWeight>> weights;
    // The data rows (the header row not counted), those that gave no weight, and those
    // whose second is logged already.
    std::size_t rowCount = 0;
    std::size_t unreadableRowCount = 0;
    std::size_t loggedRowCount = 0;
    // CSVParser::unclosedQuoteLine: the rest of the text became one row's fields.
    std::optional<std::int64_t> unclosedQuoteLine;
};
WeightCSVRows readWeightCSV(std::string_view text,
                            const std::vector<std::shared_ptr<LoggedWeight>>& existing);

}  // namespace ostrel
