#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// The font families every text is set in, in order of preference.
extern const char* const kSystemFontFamilies;
// Put after a truncated line.
extern const char* const kEllipsis;

// Pango's weight number for a font weight (400, 500, 700).
int fontWeightValue(Font::Weight weight);

struct TextLine {
    std::string text;  // what is drawn, the ellipsis included
    double x = 0;      // relative to the text's frame
    double baseline = 0;
    double width = 0;
    bool operator==(const TextLine&) const = default;
};

struct TextLayoutResult {
    Size size;
    double fontSize = 0;  // the font's size after shrinking
    std::vector<TextLine> lines;
    bool truncated = false;
};

// Sets `text` for `proposal`: wrapped at the proposed width (none: one line per paragraph),
// at most `lineLimit` lines and as many as fit the proposed height (at least one). Text that
// does not fit is shrunk down to `minimumScaleFactor` of its size, then its last line is cut
// and ends with an ellipsis. Empty text has no lines and size zero. Thread-safe.
TextLayoutResult layoutText(const std::string& text, const Font& font, std::optional<int> lineLimit,
                            double minimumScaleFactor, ProposedSize proposal);

// The width of one line of `text` in the system font, not wrapped.
double measureTextWidth(const std::string& text, const Font& font, double fontSize);

}  // namespace platform::ui
