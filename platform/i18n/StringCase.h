#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text in lower case by the Unicode rules, independent of the user's locale.
std::string lowercased(std::string_view text);
// The text in upper case by the Unicode rules, independent of the user's locale.
std::string uppercased(std::string_view text);

}  // namespace platform
