/*
 * Puts a yes-or-no question to the user and treats as consent nothing but a typed yes.
 */
#include "OstrelApp/TerminalPrompt.h"

#include <algorithm>
#include <cctype>

namespace ostrel::app {

bool askYesNo(std::istream& in, std::ostream& err, const std::string& question) {
    return readYesNo(in, err, question).value_or(false);
}

std::optional<bool> readYesNo(std::istream& in, std::ostream& err, const std::string& question) {
    err << question << " [y/N] " << std::flush;
    std::string line;
    // No line was typed, so the newline that ends the question's line is written here.
    if (!std::getline(in, line)) {
        err << '\n';
        return std::nullopt;
    }
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The whole line must match: "Y" passes, "yes " with a space does not.
    return line == "y" || line == "yes";
}

}  // namespace ostrel::app
