#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace platform::ui {

// The sizes a home-screen widget comes in.
enum class WidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge };

// Turns a localisation key and its arguments into the text to show. Without one, the key
// itself is shown with its "%@" placeholders filled from the arguments.
using StringResolver =
    std::function<std::string(const std::string& key, const std::vector<std::string>& arguments)>;

// The values a view reads from its surroundings; modifiers change them for their subtree.
struct EnvironmentValues {
    ColorScheme colorScheme = ColorScheme::light;
    WidgetFamily widgetFamily = WidgetFamily::systemSmall;
    Font font = Font::body();
    // Nothing means the label colour of the scheme.
    std::optional<Color> foregroundColor;
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1;
    StringResolver stringResolver;
};

// Fills "%@" (in order) and "%1$@"-style (by position) placeholders of `format` from
// `arguments`; "%%" is a percent sign. A placeholder without an argument is left out.
std::string formatObjectPlaceholders(const std::string& format,
                                     const std::vector<std::string>& arguments);

}  // namespace platform::ui
