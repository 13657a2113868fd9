/*
 * Splits CSV text into rows and fields by cutting at every separator and then rejoining pieces
 * that a quote holds together. The same split runs twice, first on newlines and then on the field
 * separator within each line, so quoted newlines and separators both survive. Headers are settled
 * last, and the keyed rows are built from them.
 */
#pragma once

// The splitting rules written out step by step, the slow way (each join recounts the
// whole element): an oracle for the one-pass parser in tests and the fuzz target.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::testing {

struct ReferenceCSV {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::map<std::string, std::string>> keyedRows;
};

inline std::vector<std::string> referenceSplit(const std::string& text,
                                               const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
    } else {
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
             start = at + separator.size()) {
            pieces.push_back(text.substr(start, at - start));
        }
        pieces.push_back(text.substr(start));
    }
    std::vector<std::string> result;
    for (auto& piece : pieces) {
        // An odd quote count means the element is still open: a,"b,c",d is cut into four pieces,
        // and "b takes back c" to give three fields. An unclosed quote swallows the rest.
        if (!result.empty() &&
            std::count(result.back().begin(), result.back().end(), '"') % 2 == 1) {
            result.back() += separator + piece;
        } else {
            result.push_back(piece);
        }
    }
    return result;
}

// Only ASCII blanks: the oracle is fed ASCII.
inline bool referenceBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

inline ReferenceCSV referenceParse(std::string text, const std::string& separator,
                                   const std::optional<std::vector<std::string>>& headers) {
    // Runs before any splitting, so quoted line breaks change too. The step past the new \n means
    // \r\r\n ends as \r\n.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; ++at) {
        text.replace(at, 2, "\n");
    }
    ReferenceCSV out;
    for (auto& line : referenceSplit(text, "\n")) {
        if (referenceBlank(line)) continue;
        std::vector<std::string> row;
        for (auto& field : referenceSplit(line, separator)) {
            // Only the outer pair goes; doubled quotes inside stay doubled.
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
                field = field.substr(1, field.size() - 2);
            } else if (field == "\"") {
                field.clear();
            }
            row.push_back(field);
        }
        out.rows.push_back(row);
    }
    if (headers) {
        out.headers = *headers;
    } else if (!out.rows.empty()) {
        out.headers = out.rows.front();
        out.rows.erase(out.rows.begin());
    }
    for (auto& row : out.rows) {
        std::map<std::string, std::string> keyed;
        for (std::size_t i = 0; i < row.size() && i < out.headers.size(); ++i) {
            // A blank value leaves its key absent, and with duplicate headers the last non-blank
            // value wins.
            if (!referenceBlank(row[i])) keyed[out.headers[i]] = row[i];
        }
        out.keyedRows.push_back(keyed);
    }
    return out;
}

}  // namespace ostrel::testing
