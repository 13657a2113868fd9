#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelKit/foundation/CSVField.h"
#include "OstrelKit/foundation/CSVParser.h"

namespace ostrel {
namespace {

TEST(CSVFieldTest, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::string text;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"", ""},
        {"  spaced  ", "  spaced  "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"lone\rreturn", "\"lone\rreturn\""},
        // A quote with a combining mark is one character, not a quote: not doubled.
        {"a\"\u0301,b", "\"a\"\u0301,b\""},
        // A leading mark would merge with the opening quote: a no-break space carries it.
        {"\u0301,x", "\"\u00A0\u0301,x\""},
    };
    for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

// What the writer writes, the parser with unescaping reads back, one field each, in one row.
TEST(CSVFieldTest, ParserReadsEveryFieldBack) {
    const std::vector<std::string> texts = {
        "plain",
        "a,b",
        "say \"hi\"",
        "\"",
        "\"\"",
        ",",
        "two\nlines",
        "\n\n",
        "lone\rreturn",
        "Zoë, «ça» \"naïve\"",
        "日本語,テキスト",
        "emoji 🍕, \"🍔\"",
        "a\"\u0301,b",
        "",
    };
    std::string text = "h1";
    for (std::size_t i = 1; i < texts.size(); ++i) text += ",h" + std::to_string(i + 1);
    text += "\n";
    for (std::size_t i = 0; i < texts.size(); ++i) text += (i ? "," : "") + csvField(texts[i]);
    const CSVParser parser(text, ",", std::nullopt, CSVParser::DoubledQuotes::unescaped);
    ASSERT_EQ(parser.rows().size(), 1u) << text;
    EXPECT_EQ(parser.rows()[0], texts);
}

}  // namespace
}  // namespace ostrel
