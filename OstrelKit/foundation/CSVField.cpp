#include "OstrelKit/foundation/CSVField.h"

#include "platform/i18n/TextCharacters.h"

namespace ostrel {

namespace {

constexpr char kQuote = '"';
// The base a leading combining mark is written on, so it cannot take in the opening quote.
constexpr const char* kNoBreakSpace = "\u00A0";

}  // namespace

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted(1, kQuote);
    for (std::size_t i = 0; i < text.size(); ++i) {
        quoted.push_back(text[i]);
        if (text[i] == kQuote && platform::isStandaloneCharacter(text, i)) quoted.push_back(kQuote);
    }
    quoted.push_back(kQuote);
    if (!platform::isStandaloneCharacter(quoted, 0)) quoted.insert(1, kNoBreakSpace);
    if (!platform::isStandaloneCharacter(quoted, quoted.size() - 1))
        quoted.insert(quoted.size() - 1, kNoBreakSpace);
    return quoted;
}

}  // namespace ostrel
