// Feeds arbitrary bytes to the CSV parser. The first byte picks the separator and whether
// headers are given; the rest is the text. ASCII texts are also checked against the
// step-by-step rules, and the quick split, wherever it answers, against the general one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/CSVParser.h"
#include "tests/OstrelKit/foundation/CSVParserReference.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is nothing to pick from, and size - 1 below would wrap around to
    // a huge length.
    if (size == 0) return 0;
    static const std::vector<std::string> separators{",", ";", "\t", "::", "\"", ""};
    // The same byte makes both choices: 0x02 gives a tab without headers, while 0x80 is 128, and
    // 128 % 6 = 2 gives a tab with headers.
    const std::string separator = separators[data[0] % separators.size()];
    std::optional<std::vector<std::string>> headers;
    if (data[0] & 0x80) headers = std::vector<std::string>{"Day", "Start Time", "End Time"};
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    ostrel::CSVParser parser(text, separator, headers);
    check(parser.columnCount() == static_cast<std::int64_t>(parser.headers().size()));
    // Must come before the dereferences of keyedRows() below, which need a value.
    check(parser.keyedRows().has_value());
    check(parser.keyedRows()->size() == parser.rows().size());
    for (std::size_t i = 0; i < parser.rows().size(); ++i) {
        check(!parser.rows()[i].empty());
        // A row of two fields under three headers may give at most two keyed entries.
        check((*parser.keyedRows())[i].size() <=
              std::min(parser.rows()[i].size(), parser.headers().size()));
    }

    const auto lineFeeds = std::count(text.begin(), text.end(), '\n');
    if (const auto line = parser.unclosedQuoteLine()) check(*line >= 1 && *line <= lineFeeds + 1);

    for (const auto doubled :
         {ostrel::CSVParser::DoubledQuotes::kept, ostrel::CSVParser::DoubledQuotes::unescaped}) {
        const auto quick = ostrel::CSVParser::splitQuickly(text, separator, doubled);
        // The quick split may decline a text; only an answer it does give has to match the general
        // split.
        if (!quick) continue;
        const auto general = ostrel::CSVParser::splitGenerally(text, separator, doubled);
        check(quick->rows == general.rows);
        check(quick->unclosedQuoteLine == general.unclosedQuoteLine);
    }

    // The cast matters where char is signed: a byte such as 0xC3 would be negative and pass as
    // ASCII. An empty text counts as ASCII too.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        const auto expected = ostrel::testing::referenceParse(text, separator, headers);
        check(parser.headers() == expected.headers);
        check(parser.rows() == expected.rows);
        check(*parser.keyedRows() == expected.keyedRows);
    }
    return 0;
}
