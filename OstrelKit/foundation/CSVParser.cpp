#include "OstrelKit/foundation/CSVParser.h"

#include <algorithm>
#include <array>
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

// The text with every carriage return that a line feed follows taken out; `storage` holds
// the copy when there is one to take out.
std::string_view withLineFeedsOnly(std::string_view text, std::string& storage) {
    std::size_t at = text.find("\r\n");
    if (at == std::string_view::npos) return text;
    storage.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = text.find("\r\n", at + 2)) {
        storage.append(text.substr(from, at - from));
        from = at + 1;
    }
    storage.append(text.substr(from));
    return storage;
}

// isBlank, with the common answer for a line that starts with anything but a blank.
bool isBlankLine(std::string_view line) {
    if (line.empty()) return true;
    const auto first = static_cast<unsigned char>(line.front());
    if (first != ' ' && first != '\t' && first < 0x80) return false;
    return isBlank(line);
}

// withDoubledQuotesUnescaped for a text whose quotes are all quotes.
std::string withPlainDoubledQuotesUnescaped(std::string_view text) {
    std::size_t quote = text.find(kQuote);
    if (quote == std::string_view::npos) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    while (quote != std::string_view::npos) {
        result.append(text.substr(from, quote + 1 - from));
        from = quote + 1;
        if (from < text.size() && text[from] == kQuote) ++from;
        quote = text.find(kQuote, from);
    }
    result.append(text.substr(from));
    return result;
}

// A field of a row whose quotes are all quotes, with the line-feed-only text's content.
std::string plainField(std::string_view field, CSVParser::DoubledQuotes doubledQuotes) {
    if (field.empty() || field.front() != kQuote || field.back() != kQuote)
        return std::string(field);
    const std::string_view inner =
        field.size() == 1 ? std::string_view() : field.substr(1, field.size() - 2);
    if (doubledQuotes == CSVParser::DoubledQuotes::unescaped)
        return withPlainDoubledQuotesUnescaped(inner);
    return std::string(inner);
}

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

}  // namespace

CSVParser::CSVParser(std::string_view text, std::optional<std::vector<std::string>> headers)
    : CSVParser(text, kDefaultSeparator, std::move(headers)) {}

CSVParser::CSVParser(std::string_view text, std::string_view separator,
                     std::optional<std::vector<std::string>> headers)
    : CSVParser(text, separator, std::move(headers), DoubledQuotes::kept) {}

CSVParser::CSVParser(std::string_view text, std::string_view separator,
                     std::optional<std::vector<std::string>> headers, DoubledQuotes doubledQuotes) {
    auto split = splitQuickly(text, separator, doubledQuotes);
    if (!split) split = splitGenerally(text, separator, doubledQuotes);
    rows_ = std::move(split->rows);
    unclosedQuoteLine_ = split->unclosedQuoteLine;
    if (headers) {
        headers_ = std::move(*headers);
    } else if (!rows_.empty()) {
        headers_ = std::move(rows_.front());
        rows_.erase(rows_.begin());
    }
    columnCount_ = static_cast<std::int64_t>(headers_.size());
}

const std::optional<std::vector<CSVParser::KeyedRow>>& CSVParser::keyedRows() const {
    std::call_once(keyedRowsMade_, [this] { keyedRows_ = makeKeyedRows(); });
    return keyedRows_;
}

std::optional<CSVParser::Split> CSVParser::splitQuickly(std::string_view text,
                                                        std::string_view separator,
                                                        DoubledQuotes doubledQuotes) {
    if (separator.size() != 1) return std::nullopt;
    const char separatorByte = separator.front();
    // A carriage return as separator would split the pairs that become line feeds.
    if (!isAscii(separatorByte) || separatorByte == kQuote || separatorByte == '\n' ||
        separatorByte == '\r')
        return std::nullopt;
    std::array<bool, 256> stops{};
    for (const char c : {kQuote, '\n', separatorByte}) stops[static_cast<unsigned char>(c)] = true;

    // The quote parity of the whole text so far decides: a line feed or separator splits
    // where it is even, as the pieces' joining does. The text is read as it is; a carriage
    // return before a line feed is left out of the fields, as if it had gone first.
    Split split;
    std::vector<std::string_view> fields;
    bool quoted = false;
    bool quotedLineFeed = false;  // in the row so far: a line feed inside quotes
    std::int64_t line = 1;
    std::int64_t rowLine = 1;
    std::size_t lineStart = 0;
    std::size_t fieldStart = 0;
    const auto endLine = [&](std::size_t end) {
        fields.push_back(text.substr(fieldStart, end - fieldStart));
        if (!isBlankLine(text.substr(lineStart, end - lineStart))) {
            auto& row = split.rows.emplace_back();
            row.reserve(fields.size());
            for (const std::string_view field : fields) {
                if (!quotedLineFeed || field.find('\r') == std::string_view::npos) {
                    row.push_back(plainField(field, doubledQuotes));
                } else {
                    std::string storage;
                    row.push_back(plainField(withLineFeedsOnly(field, storage), doubledQuotes));
                }
            }
        }
        fields.clear();
        quotedLineFeed = false;
    };
    const std::size_t size = text.size();
    for (std::size_t i = 0;; ++i) {
        while (i < size && !stops[static_cast<unsigned char>(text[i])]) ++i;
        if (i == size) break;
        const char c = text[i];
        if (c == kQuote) {
            if ((i > 0 && !isAscii(text[i - 1])) || (i + 1 < size && !isAscii(text[i + 1])))
                return std::nullopt;
            quoted = !quoted;
        } else if (c == '\n') {
            ++line;
            if (quoted) {
                quotedLineFeed = true;
                continue;
            }
            endLine(i > fieldStart && text[i - 1] == '\r' ? i - 1 : i);
            lineStart = fieldStart = i + 1;
            rowLine = line;
        } else if (!quoted) {
            fields.push_back(text.substr(fieldStart, i - fieldStart));
            fieldStart = i + 1;
        }
    }
    endLine(size);
    if (quoted) split.unclosedQuoteLine = rowLine;
    return split;
}

CSVParser::Split CSVParser::splitGenerally(std::string_view rawText, std::string_view separator,
                                           DoubledQuotes doubledQuotes) {
    std::string storage;
    const std::string_view text = withLineFeedsOnly(rawText, storage);
    bool lastOpen = false;
    const std::vector<std::string_view> lines = splitLines(text, &lastOpen);
    Split split;
    split.rows = parseRows(lines, separator, doubledQuotes);
    // An open element is never blank: it holds its quote.
    if (lastOpen) {
        const auto start = static_cast<std::size_t>(lines.back().data() - text.data());
        split.unclosedQuoteLine = 1 + std::count(text.begin(), text.begin() + start, '\n');
    }
    return split;
}

std::vector<std::string_view> CSVParser::splitRespectingQuotes(std::string_view text,
                                                               std::string_view separator,
                                                               bool* open) {
    std::vector<std::string_view> result;
    if (separator.empty()) {
        result.push_back(text);
        if (open) *open = hasOddQuoteCount(text);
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
    if (open) *open = elementOpen;
    return result;
}

std::vector<std::string_view> CSVParser::splitLines(std::string_view text, bool* lastOpen) {
    std::vector<std::string_view> lines = splitRespectingQuotes(text, kLineFeed, lastOpen);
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
