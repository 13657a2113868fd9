#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace ostrel::app {

// Asks a yes-or-no question on `err` and reads one line of `in`: "y" or "yes" (any case) is
// yes; anything else, or the end of the input, is no.
bool askYesNo(std::istream& in, std::ostream& err, const std::string& question);
// The same, with none for the end of the input: no answer was given.
std::optional<bool> readYesNo(std::istream& in, std::ostream& err, const std::string& question);

}  // namespace ostrel::app
