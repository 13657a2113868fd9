#include "OstrelKit/foundation/CSVParser.h"

#include <algorithm>
#include <utility>

#include "platform/core/Utf8.h"
#include "platform/i18n/TextCharacters.h"

namespace ostrel {

namespace {

constexpr char kQuote = '"';
constexpr std::string_view kLineFeed = "\n";

// A quote byte that a combining mark follows (or a prepended mark precedes) is part of
// another character, not a quote.
bool isQuoteAt(std::string_view text, std::size_t i) {
    return text[i] == kQuote && platform::isStandaloneCharacter(text, i);
}

bool hasOddQuoteCount(std::string_view text) {
    bool odd = false;
    for (std::size_t i = text.find(kQuote); i != std::string_view::npos;
         i = text.find(kQuote, i + 1)) {
        if (platform::isStandaloneCharacter(text, i)) odd = !odd;
    }
    return odd;
}

// Inside a quoted field, each pair of quotes stands for one quote.
std::string withDoubledQuotesUnescaped(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        result.push_back(text[i]);
        if (i + 1 < text.size() && isQuoteAt(text, i) && isQuoteAt(text, i + 1)) ++i;
    }
    return result;
}

// The space separators of Unicode and the tab: what counts as blank. Line breaks do not.
bool isWhitespace(char32_t scalar) {
    return scalar == 0x09 || scalar == 0x20 || scalar == 0xA0 || scalar == 0x1680 ||
           (scalar >= 0x2000 && scalar <= 0x200A) || scalar == 0x202F || scalar == 0x205F ||
           scalar == 0x3000;
}

// Empty, or only whitespace. Bytes that are not UTF-8 are not whitespace.
bool isBlank(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto scalar = platform::decodeUtf8(text, i);
        if (!scalar || !isWhitespace(scalar->value)) return false;
        i += scalar->length;
    }
    return true;
}

std::string withLineFeedsOnly(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result.push_back(text[i]);
    }
    return result;
}

}  // namespace

CSVParser::CSVParser(std::string_view text, std::optional<std::vector<std::string>> headers)
    : CSVParser(text, kDefaultSeparator, std::move(headers)) {}

CSVParser::CSVParser(std::string_view text, std::string_view separator,
                     std::optional<std::vector<std::string>> headers)
    : CSVParser(text, separator, std::move(headers), DoubledQuotes::kept) {}

CSVParser::CSVParser(std::string_view text, std::string_view separator,
                     std::optional<std::vector<std::string>> headers, DoubledQuotes doubledQuotes) {
    const std::string normalized = withLineFeedsOnly(text);
    rows_ = parseRows(splitLines(normalized), separator, doubledQuotes);
    if (headers) {
        headers_ = std::move(*headers);
    } else if (!rows_.empty()) {
        headers_ = std::move(rows_.front());
        rows_.erase(rows_.begin());
    }
    columnCount_ = static_cast<std::int64_t>(headers_.size());
    keyedRows_ = makeKeyedRows();
}

std::vector<std::string_view> CSVParser::splitRespectingQuotes(std::string_view text,
                                                               std::string_view separator) {
    std::vector<std::string_view> result;
    if (separator.empty()) {
        result.push_back(text);
        return result;
    }
    // A joined element is the text from its first piece to its last, separators included,
    // so its quote parity follows from the parities of what it took in.
    const bool separatorHasOddQuotes = hasOddQuoteCount(separator);
    std::size_t elementStart = 0;
    std::size_t elementEnd = 0;
    bool elementOpen = false;  // the element so far holds an odd number of quotes
    bool haveElement = false;
    std::size_t pieceStart = 0;
    for (;;) {
        const std::size_t found = text.find(separator, pieceStart);
        const std::size_t pieceEnd = found == std::string_view::npos ? text.size() : found;
        const bool pieceOdd = hasOddQuoteCount(text.substr(pieceStart, pieceEnd - pieceStart));
        if (haveElement && elementOpen) {
            elementOpen = elementOpen != separatorHasOddQuotes;
            elementOpen = elementOpen != pieceOdd;
        } else {
            if (haveElement) result.push_back(text.substr(elementStart, elementEnd - elementStart));
            elementStart = pieceStart;
            elementOpen = pieceOdd;
            haveElement = true;
        }
        elementEnd = pieceEnd;
        if (found == std::string_view::npos) break;
        pieceStart = found + separator.size();
    }
    result.push_back(text.substr(elementStart, elementEnd - elementStart));
    return result;
}

std::vector<std::string_view> CSVParser::splitLines(std::string_view text) {
    std::vector<std::string_view> lines = splitRespectingQuotes(text, kLineFeed);
    std::erase_if(lines, isBlank);
    return lines;
}

std::vector<std::vector<std::string>> CSVParser::parseRows(
    const std::vector<std::string_view>& lines, std::string_view separator,
    DoubledQuotes doubledQuotes) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(lines.size());
    for (std::string_view line : lines) {
        std::vector<std::string> row;
        for (std::string_view field : splitRespectingQuotes(line, separator)) {
            const std::string_view unquoted = unquote(field);
            if (doubledQuotes == DoubledQuotes::unescaped && unquoted.size() != field.size()) {
                row.push_back(withDoubledQuotesUnescaped(unquoted));
            } else {
                row.emplace_back(unquoted);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string_view CSVParser::unquote(std::string_view field) {
    if (field.empty() || !isQuoteAt(field, 0) || !isQuoteAt(field, field.size() - 1)) return field;
    // A lone quote is both the first and the last character: nothing is left of it.
    if (field.size() == 1) return {};
    return field.substr(1, field.size() - 2);
}

CSVParser::KeyedRow CSVParser::keyedRow(const std::vector<std::string>& row) const {
    KeyedRow keyed;
    for (std::size_t i = 0; i < row.size() && i < headers_.size(); ++i) {
        if (isBlank(row[i])) continue;
        keyed.insert_or_assign(headers_[i], row[i]);  // a repeated header: the later column wins
    }
    return keyed;
}

std::vector<CSVParser::KeyedRow> CSVParser::makeKeyedRows() const {
    std::vector<KeyedRow> keyed;
    keyed.reserve(rows_.size());
    for (const auto& row : rows_) keyed.push_back(keyedRow(row));
    return keyed;
}

}  // namespace ostrel
