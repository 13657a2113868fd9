#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Environment.h"
#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

// The size a widget of a family is drawn at, in points, and the pixels per point of its
// pictures. The table is that of a common 6.1-inch phone (390 × 844 points, scale 3); the
// extra-large family, which phones lack, takes the size of an 11-inch tablet's.
struct WidgetFamilySize {
    double width = 0;
    double height = 0;
};

inline constexpr double kWidgetPixelScale = 3;

WidgetFamilySize widgetFamilySize(WidgetFamily family);

// "small", "medium", "large", "extraLarge".
std::string_view widgetFamilyName(WidgetFamily family);
// The family of one of those names; none for any other text.
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name);

// The same family as the view environment knows it.
ui::WidgetFamily environmentWidgetFamily(WidgetFamily family);

}  // namespace platform
