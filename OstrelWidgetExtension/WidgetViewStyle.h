#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace ostrel::widget {

// The system's primary text colour, light or dark with the scheme.
platform::ui::Color labelColor();

// `Font.system(size:weight:design:)` with the default design.
inline platform::ui::Font systemFont(double size, platform::ui::Font::Weight weight) {
    return platform::ui::Font::system(size, weight);
}

// The text in upper case by the Unicode rules, whatever the user's locale.
std::string uppercased(const std::string& text);

// The bundle's localised text of key (an empty comment, as every widget text has).
std::string localized(const std::string& key);

// The key of a localised text made of two interpolated strings with a blank between them.
inline constexpr const char* kTwoStringsKey = "%@ %@";

}  // namespace ostrel::widget
