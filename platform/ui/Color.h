#pragma once

#include <optional>
#include <string>

#include "platform/uikit/UIColor.h"

namespace platform::ui {

enum class ColorScheme { light, dark };

// A colour of the view system. Named and system colours are resolved against the colour
// scheme when drawn; opacity multiplies the resolved alpha.
class Color {
  public:
    // A constant colour.
    explicit Color(RGBA value) : kind_(Kind::constant), constant_(value) {}
    // A dynamic platform colour (UIColor.label and the like).
    explicit Color(const UIColor& color) : kind_(Kind::dynamic), dynamic_(color) {}

    // The bundle's colour of that name; resolves to nothing (draws nothing) when absent.
    static Color named(std::string name);
    static Color clear() { return Color(RGBA{0, 0, 0, 0}); }

    Color opacity(double value) const;

    // The colour to draw with, or nothing for a name the bundle lacks.
    std::optional<RGBA> resolve(ColorScheme scheme) const;

  private:
    enum class Kind { constant, dynamic, named };
    Color() = default;

    Kind kind_ = Kind::constant;
    RGBA constant_;
    std::optional<UIColor> dynamic_;
    std::string name_;
    double opacity_ = 1;
};

}  // namespace platform::ui
