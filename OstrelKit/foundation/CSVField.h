#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// One field of a CSV text as RFC 4180 writes it: a field holding a comma, a quote, a
// carriage return or a line feed goes in quotes with its quotes doubled; any other field is
// written as it is. Quotes count as characters, as CSVParser counts them: a quote that a
// combining mark follows is no quote and is not doubled, and a field whose first or last
// character would merge with its enclosing quote gets a no-break space there. Any thread.
std::string csvField(std::string_view text);

}  // namespace ostrel
