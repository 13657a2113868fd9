#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Splits a whole CSV text into rows of fields at construction, tolerantly: it never
// fails. Separators and line breaks inside double quotes stay in their field, blank lines
// are dropped, and one pair of surrounding quotes is taken off a field (doubled quotes
// inside stay doubled unless the caller asks otherwise). Quotes are counted as
// characters: a quote that a combining mark follows is not one. Immutable afterwards;
// readable from any thread.
class CSVParser {
  public:
    static constexpr std::string_view kDefaultSeparator = ",";

    // What becomes of a pair of quotes inside a field that was taken out of its quotes:
    // kept as two, or read as one quote (RFC 4180).
    enum class DoubledQuotes { kept, unescaped };

    // The separator is matched literally (an empty one splits nothing). Without headers,
    // the first row is the header row and not a data row.
    CSVParser(std::string_view text, std::string_view separator,
              std::optional<std::vector<std::string>> headers = std::nullopt);
    // The same with the separator ",".
    explicit CSVParser(std::string_view text,
                       std::optional<std::vector<std::string>> headers = std::nullopt);
    CSVParser(std::string_view text, std::string_view separator,
              std::optional<std::vector<std::string>> headers, DoubledQuotes doubledQuotes);

    CSVParser(const CSVParser&) = delete;
    CSVParser& operator=(const CSVParser&) = delete;

    std::int64_t columnCount() const { return columnCount_; }
    const std::vector<std::string>& headers() const { return headers_; }
    // One map per data row, from header to non-blank field; always present. Made on the
    // first call (once, whichever thread asks), since the imports read only the rows.
    const std::optional<std::vector<std::map<std::string, std::string>>>& keyedRows() const;
    // The data rows, fields unquoted; rows may differ in length.
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // When the text ends inside a quotation, the line (from 1, one per line feed of the
    // text) where the row that it swallowed begins, which holds its opening quote: the rest
    // of the text became that row's fields. None when every quotation closes.
    std::optional<std::int64_t> unclosedQuoteLine() const { return unclosedQuoteLine_; }

    // Every non-blank line's fields (the header row too) and the unclosed quote's line.
    struct Split {
        std::vector<std::vector<std::string>> rows;
        std::optional<std::int64_t> unclosedQuoteLine;
    };
    // The two ways the parser splits a text; they agree wherever the quick one answers. The quick
    // one takes a one-byte ASCII separator other than a quote or a line feed, and a text whose
    // quotes all have ASCII bytes (or its ends) beside them, so that each is a character of its
    // own; otherwise it answers none.
    static std::optional<Split> splitQuickly(std::string_view text, std::string_view separator,
                                             DoubledQuotes doubledQuotes);
    static Split splitGenerally(std::string_view text, std::string_view separator,
                                DoubledQuotes doubledQuotes);

  private:
    using KeyedRow = std::map<std::string, std::string>;

    // Splits at every separator, then puts back those that fall inside an open quotation.
    // One pass: each piece's quotes are counted once, whatever it is joined to.
    // `open` (when given) tells whether the last element ends inside a quotation.
    static std::vector<std::string_view> splitRespectingQuotes(std::string_view text,
                                                               std::string_view separator,
                                                               bool* open = nullptr);
    static std::vector<std::string_view> splitLines(std::string_view text, bool* lastOpen);
    static std::vector<std::vector<std::string>> parseRows(
        const std::vector<std::string_view>& lines, std::string_view separator,
        DoubledQuotes doubledQuotes);
    static std::string_view unquote(std::string_view field);
    KeyedRow keyedRow(const std::vector<std::string>& row) const;
    std::vector<KeyedRow> makeKeyedRows() const;

    std::int64_t columnCount_ = 0;
    std::vector<std::string> headers_;
    mutable std::once_flag keyedRowsMade_;
    mutable std::optional<std::vector<KeyedRow>> keyedRows_;
    std::vector<std::vector<std::string>> rows_;
    std::optional<std::int64_t> unclosedQuoteLine_;
};

}  // namespace ostrel
