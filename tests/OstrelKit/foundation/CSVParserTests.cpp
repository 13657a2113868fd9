/*
 * Checks how CSVParser turns separated text into headers, rows and rows keyed by header, and how
 * safeIndex reads and writes list elements within bounds. Tables of fixed texts pin the rules for
 * quotes, blanks, separators and unclosed quotes. Seeded random texts then compare the parser with
 * a reference implementation, and its quick split with its general one, with the same settings on
 * both sides. The safeIndex tests read a constant list as plain optionals and change a mutable
 * list through an assignable result.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "OstrelKit/foundation/CSVParser.h"
#include "OstrelKit/foundation/SafeIndex.h"
#include "tests/OstrelKit/foundation/CSVParserReference.h"

namespace ostrel {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Keyed = std::vector<std::map<std::string, std::string>>;
using Headers = std::vector<std::string>;

// One input and the views expected of it. With givenHeaders absent, the first line that is not
// blank supplies the headers; otherwise that line is data. rows keeps the fields as split, while
// keyedRows pairs them with headers and leaves out blank fields and fields beyond the last header.
struct CSVCase {
    const char* name;
    std::string text;
    std::string separator;
    std::optional<Headers> givenHeaders;
    Headers headers;
    Rows rows;
    Keyed keyedRows;
};

TEST(CSVParserTest, SplitsTextIntoHeadersRowsAndKeyedRows) {
    // A row need not be as wide as the headers. Under "a,b" the line "1, ,3" gives a row of three
    // fields, but its keyed row holds a=1 alone: the blank is dropped and the third field has no
    // header. Outer quotes come off when they are the field's first and last characters, so a
    // space before the opening one keeps both. Blank lines make no row, yet a lone carriage return
    // or a lone quote makes one.
    const std::vector<CSVCase> cases{
        {"carriage return and line feed",
         "a,b\r\n1,2\r\n",
         ",",
         std::nullopt,
         {"a", "b"},
         {{"1", "2"}},
         {{{"a", "1"}, {"b", "2"}}}},
        {"separator inside quotes",
         "h1,h2\n\"x\",\"1,5\"",
         ",",
         std::nullopt,
         {"h1", "h2"},
         {{"x", "1,5"}},
         {{{"h1", "x"}, {"h2", "1,5"}}}},
        {"line break inside quotes",
         "h\n\"line1\nline2\"\n",
         ",",
         std::nullopt,
         {"h"},
         {{"line1\nline2"}},
         {{{"h", "line1\nline2"}}}},
        {"doubled quotes stay doubled",
         "h\n\" \"\"hi\"\"\"",
         ",",
         std::nullopt,
         {"h"},
         {{" \"\"hi\"\""}},
         {{{"h", " \"\"hi\"\""}}}},
        {"blank lines dropped, leading blank kept",
         "h1,h2\n \t \n\n\xC2\xA0\xE3\x80\x80\n x,y\n",
         ",",
         std::nullopt,
         {"h1", "h2"},
         {{" x", "y"}},
         {{{"h1", " x"}, {"h2", "y"}}}},
        {"a lone carriage return is not blank",
         "h\n\r",
         ",",
         std::nullopt,
         {"h"},
         {{"\r"}},
         {{{"h", "\r"}}}},
        {"extra fields and blank fields",
         "a,b\n1, ,3\n",
         ",",
         std::nullopt,
         {"a", "b"},
         {{"1", " ", "3"}},
         {{{"a", "1"}}}},
        {"short rows", "a,b,c\n1\n", ",", std::nullopt, {"a", "b", "c"}, {{"1"}}, {{{"a", "1"}}}},
        {"given headers: every line is data",
         "1,2\n3,4",
         ",",
         Headers{"x", "y"},
         {"x", "y"},
         {{"1", "2"}, {"3", "4"}},
         {{{"x", "1"}, {"y", "2"}}, {{"x", "3"}, {"y", "4"}}}},
        {"nothing but blanks", " \n\t\n", ",", std::nullopt, {}, {}, {}},
        {"empty text with given headers", "", ",", Headers{"x", "y"}, {"x", "y"}, {}, {}},
        {"quoted header row",
         "\"a\",\"b\"\n1,2",
         ",",
         std::nullopt,
         {"a", "b"},
         {{"1", "2"}},
         {{{"a", "1"}, {"b", "2"}}}},
        {"a quote never closed joins the rest",
         "a,b\n\"open,1\n2,3\n",
         ",",
         std::nullopt,
         {"a", "b"},
         {{"\"open,1\n2,3\n"}},
         {{{"a", "\"open,1\n2,3\n"}}}},
        {"a lone quote at the end", "h\n\"", ",", std::nullopt, {"h"}, {{""}}, {{}}},
        {"blank before the opening quote",
         "h\n \"x\"",
         ",",
         std::nullopt,
         {"h"},
         {{" \"x\""}},
         {{{"h", " \"x\""}}}},
        {"repeated header: the later column wins",
         "k,k\n1,2",
         ",",
         std::nullopt,
         {"k", "k"},
         {{"1", "2"}},
         {{{"k", "2"}}}},
        {"other separator",
         "a;b\n\"1;2\";3",
         ";",
         std::nullopt,
         {"a", "b"},
         {{"1;2", "3"}},
         {{{"a", "1;2"}, {"b", "3"}}}},
        {"separator of two characters",
         "a::b\n1::2:3",
         "::",
         std::nullopt,
         {"a", "b"},
         {{"1", "2:3"}},
         {{{"a", "1"}, {"b", "2:3"}}}},
        {"empty separator splits nothing",
         "a,b\n1,2",
         "",
         std::nullopt,
         {"a,b"},
         {{"1,2"}},
         {{{"a,b", "1,2"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSVParser parser(c.text, c.separator, c.givenHeaders);
        EXPECT_EQ(parser.headers(), c.headers);
        EXPECT_EQ(parser.columnCount(), static_cast<std::int64_t>(c.headers.size()));
        EXPECT_EQ(parser.rows(), c.rows);
        // Keyed rows must be present even when there are none, as for text of nothing but blanks.
        // ASSERT leaves the test here because the next line dereferences them.
        ASSERT_TRUE(parser.keyedRows().has_value());
        EXPECT_EQ(*parser.keyedRows(), c.keyedRows);
    }
}

// A quote that a combining mark follows (or a prepended mark precedes) is one character
// with it, and that character is not a quote: it neither opens a quotation nor closes one.
TEST(CSVParserTest, CountsQuotesAsCharacters) {
    // The commas show whether a quote took effect. In the first case the marked quote opens
    // nothing, so the comma after it splits. In "marked quote closes nothing" a plain quote has
    // opened and stays open, so the comma remains in the single field. The last case shows that a
    // separator is treated differently: the comma splits although a combining mark follows it.
    const struct {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"quote with an acute accent opens nothing",
         "h\n\"\u0301a,b\n1,2",
         {{"\"\u0301a", "b"}, {"1", "2"}}},
        {"quote with a joiner", "h\n\"\u200D,x", {{"\"\u200D", "x"}}},
        {"prepended mark before a quote", "h\n\u0600\",x", {{"\u0600\"", "x"}}},
        {"marked quote at the end is not a closing one",
         "h\n\"a,b\"\u0301\n1",
         {{"\"a,b\"\u0301\n1"}}},
        {"marked quote closes nothing", "h\n\"x\"\u0301,y", {{"\"x\"\u0301,y"}}},
        {"marked quote is not taken off", "h\n\"x\"\"\u0301", {{"\"x\"\"\u0301"}}},
        {"mark after the field's plain closing quote", "h\n\"x\u0301\",y", {{"x\u0301", "y"}}},
        {"plain quotes still pair", "h\n\"a,b\",\u0301", {{"a,b", "\u0301"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSVParser parser(c.text);
        EXPECT_EQ(parser.rows(), c.rows);
    }
}

// Taking off the outer quotes happens in both modes; halving the pairs inside happens only with
// DoubledQuotes::unescaped. Each pair becomes one quote and an odd one stays, so the three in a
// row of "a"""b" are kept as three or unescaped to two.
TEST(CSVParserTest, UnescapesDoubledQuotesOnlyWhenAskedAndOnlyInQuotedFields) {
    const struct {
        const char* name;
        std::string text;
        Rows kept;
        Rows unescaped;
    } cases[] = {
        {"pairs inside a quoted field",
         "h\n\"say \"\"hi\"\"\",x",
         {{"say \"\"hi\"\"", "x"}},
         {{"say \"hi\"", "x"}}},
        {"a field of one quote", "h\n\"\"\"\"", {{"\"\""}}, {{"\""}}},
        {"an empty quoted field", "h\n\"\",1", {{"", "1"}}, {{"", "1"}}},
        {"an unquoted field keeps its pairs", "h\na\"\"b,1", {{"a\"\"b", "1"}}, {{"a\"\"b", "1"}}},
        {"three in a row: one pair and one left", "h\n\"a\"\"\"b\"", {{"a\"\"\"b"}}, {{"a\"\"b"}}},
        {"a marked quote is no half of a pair",
         "h\n\"a\"\"\u0301\"",
         {{"a\"\"\u0301"}},
         {{"a\"\"\u0301"}}},
        {"separators and line breaks stay",
         "h\n\"a,\"\"b\nc\"\"\",2",
         {{"a,\"\"b\nc\"\"", "2"}},
         {{"a,\"b\nc\"", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSVParser(c.text).rows(), c.kept);
        EXPECT_EQ(CSVParser(c.text, ",", std::nullopt, CSVParser::DoubledQuotes::kept).rows(),
                  c.kept);
        const CSVParser unescaping(c.text, ",", std::nullopt, CSVParser::DoubledQuotes::unescaped);
        EXPECT_EQ(unescaping.rows(), c.unescaped);
    }
}

TEST(CSVParserTest, CommaIsTheDefaultSeparator) {
    // Headers may directly follow the text, leaving the separator out. The semicolon then stays in
    // the first field and only the comma splits.
    CSVParser parser("1;2,3", Headers{"x", "y"});
    EXPECT_EQ(parser.rows(), (Rows{{"1;2", "3"}}));
    CSVParser withHeaderRow("a,b\n1,2");
    EXPECT_EQ(withHeaderRow.headers(), (Headers{"a", "b"}));
}

TEST(CSVParserTest, AgreesWithTheStepByStepRulesOnRandomText) {
    // Few characters, many quotes and separators: the joins are where faults hide.
    const std::string alphabet = "a,\"\n\r \t;";
    // The C++ standard fixes this generator's sequence, and plain remainders are used in place of
    // a distribution, so every run sees the same texts. Adding or removing a draw changes all the
    // texts after it.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
        // Two of the choices are awkward on purpose: a separator of two characters that also occur
        // singly, and the quote itself, which then has two roles.
        const std::string separator = std::vector<std::string>{",", ";", ",;", "\""}[random() % 4];
        std::optional<Headers> given;
        if (random() % 3 == 0) given = Headers{"x", "y"};

        CSVParser parser(text, separator, given);
        const auto expected = testing::referenceParse(text, separator, given);
        ASSERT_EQ(parser.headers(), expected.headers) << ::testing::PrintToString(text);
        ASSERT_EQ(parser.rows(), expected.rows)
            << ::testing::PrintToString(text) << " sep " << separator;
        ASSERT_EQ(*parser.keyedRows(), expected.keyedRows) << ::testing::PrintToString(text);
    }
}

// The line a user must mend: where the row that swallowed the rest of the text begins.
TEST(CSVParserTest, NamesTheLineOfAQuoteNeverClosed) {
    const struct {
        const char* name;
        std::string text;
        std::optional<std::int64_t> line;
    } cases[] = {
        {"every quote closed", "h\n\"a,b\",1\n\"x\ny\",2\n", std::nullopt},
        {"the last row's quote", "h\n1,2\n\"3,4", 3},
        {"later pairs do not close it", "h\n1,\"x\n2,\"y\"\n3,\"z\"\n", 2},
        {"a quote inside an unquoted field", "h\n5'10\" tall,1\n2,3", 2},
        {"in the header", "\"h\n1\n", 1},
        {"blank lines and line feeds in quotes count", "h\r\n\r\n\"a\nb\",1\r\n \t\r\n\"c,2\r\n3",
         6},
        {"a marked quote opens nothing", "h\n\"\u0301x,1", std::nullopt},
        {"a marked quote closes nothing", "h\n\"x\"\u0301,1", 2},
        {"a lone quote at the end", "h\n\"", 2},
        {"empty text", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSVParser(c.text).unclosedQuoteLine(), c.line);
        // Another separator and given headers must not move the line: it is counted in the text,
        // not in the rows.
        EXPECT_EQ(CSVParser(c.text, ";", Headers{"x"}).unclosedQuoteLine(), c.line);
    }
}

// The quick split must give what the general one gives, and answer for the texts the
// exports write; texts with combining marks beside quotes are left to the general one.
TEST(CSVParserTest, QuickSplitAgreesWithTheGeneralOne) {
    // The order matters: even rounds draw from the first ten pieces only, which are all ASCII. A
    // new ASCII piece belongs among them, with the 10 below raised; any other goes after them.
    const std::vector<std::string> pieces = {"a",        ",",      "\"",     "\n",    "\r",
                                             "\r\n",     " ",      "\t",     ";",     "",
                                             "\xC2\xA0", "\u00E9", "\u0301", "\u0600"};
    std::mt19937 random(20250105);
    int answered = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 30);
        // Half the texts are ASCII, where the quick split must answer.
        const std::size_t choices = round % 2 == 0 ? 10 : pieces.size();
        for (int i = 0; i < length; ++i) text += pieces[random() % choices];
        const std::string separator = std::vector<std::string>{",", ";", "\t", " "}[random() % 4];
        for (const auto doubled :
             {CSVParser::DoubledQuotes::kept, CSVParser::DoubledQuotes::unescaped}) {
            const auto quick = CSVParser::splitQuickly(text, separator, doubled);
            if (round % 2 == 0) {
                ASSERT_TRUE(quick) << ::testing::PrintToString(text);
            }
            if (!quick) continue;
            ++answered;
            const auto general = CSVParser::splitGenerally(text, separator, doubled);
            ASSERT_EQ(quick->rows, general.rows)
                << ::testing::PrintToString(text) << " sep " << ::testing::PrintToString(separator);
            ASSERT_EQ(quick->unclosedQuoteLine, general.unclosedQuoteLine)
                << ::testing::PrintToString(text);
        }
    }
    // The 10000 even rounds answer in both quote modes, which makes exactly 20000. A higher count
    // needs at least one answer from the odd rounds, where the non-ASCII pieces are in the draw.
    EXPECT_GT(answered, 20000);
    for (const std::string separator : {"", "::", "\"", "\n", "\r", "\xC3\xA9"})
        EXPECT_FALSE(CSVParser::splitQuickly("a,b\n1,2", separator, CSVParser::DoubledQuotes::kept))
            << separator;
    EXPECT_FALSE(CSVParser::splitQuickly("h\n\"\u0301", ",", CSVParser::DoubledQuotes::kept));
    EXPECT_FALSE(CSVParser::splitQuickly("h\n\u00E9\"", ",", CSVParser::DoubledQuotes::kept));
}

TEST(SafeIndexTest, ReadsAbsentOutsideTheBounds) {
    const std::vector<std::string> list{"a", "b", "c"};
    EXPECT_EQ(safeIndex(list, -1), std::nullopt);
    EXPECT_EQ(safeIndex(list, 3), std::nullopt);
    EXPECT_EQ(safeIndex(list, 0), "a");
    EXPECT_EQ(safeIndex(list, 2), "c");
    EXPECT_EQ(safeIndex(std::vector<int>{}, 0), std::nullopt);

    std::vector<std::string> mutableList = list;
    // On a mutable list the result can also be assigned to, so a read converts it to an optional
    // or calls get(). The lowest index must read as absent like any other negative one.
    std::optional<std::string> read = safeIndex(mutableList, 1);
    EXPECT_EQ(read, "b");
    EXPECT_EQ(safeIndex(mutableList, INT64_MIN).get(), std::nullopt);
}

// A write is a replacement or a removal, not an insertion: "z" at index 5 of three elements leaves
// the list as it was, while an absent value at index 1 turns a, b, c into a, c.
TEST(SafeIndexTest, WritesReplaceOrRemoveInsideTheBoundsAndDoNothingOutside) {
    struct Case {
        const char* name;
        std::int64_t index;
        std::optional<std::string> written;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases{
        {"absent removes", 1, std::nullopt, {"a", "c"}},
        {"value replaces", 1, "z", {"a", "z", "c"}},
        {"value beyond the end is dropped", 5, "z", {"a", "b", "c"}},
        {"absent beyond the end does nothing", 3, std::nullopt, {"a", "b", "c"}},
        {"negative index does nothing", -1, "z", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> list{"a", "b", "c"};
        safeIndex(list, c.index) = c.written;
        EXPECT_EQ(list, c.after);
    }

    // In-place change: a read, then a write of the result.
    std::vector<std::string> list{"a", "b"};
    // These calls build on each other. The first may dereference unchecked because index 0 exists,
    // and leaves a!, b. The second empties the optional, which removes b. Index 4 is outside, so
    // its function may see only an absent value, and what it stores must not reach the list.
    safeIndex(list, 0).modify([](std::optional<std::string>& e) { *e += "!"; });
    safeIndex(list, 1).modify([](std::optional<std::string>& e) { e.reset(); });
    safeIndex(list, 4).modify([](std::optional<std::string>& e) {
        EXPECT_FALSE(e.has_value());
        e = "ignored";
    });
    EXPECT_EQ(list, (std::vector<std::string>{"a!"}));

    // Any list type.
    std::deque<int> numbers{1, 2, 3};
    safeIndex(numbers, 0) = std::nullopt;
    EXPECT_EQ(numbers, (std::deque<int>{2, 3}));
}

}  // namespace
}  // namespace ostrel
