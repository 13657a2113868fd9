#pragma once

#include <optional>

#include "platform/uikit/UIColor.h"

namespace ostrel {

// The app's theme colours: colour assets of the main bundle, looked up on every access.
// Absent only when the bundle lacks the asset.
struct ThemeColor {
    static constexpr const char* kGreenName = "colors/green";
    static constexpr const char* kGreenTransparentName = "colors/green.transparent";
    static constexpr const char* kLightGreenName = "colors/light.green";
    static constexpr const char* kTableBackgroundName = "colors/table.background";
    static constexpr const char* kCardLayoutBackgroundName = "colors/card.layout.background";

    static std::optional<platform::UIColor> ostrelGreen() {
        return platform::UIColor::named(kGreenName);
    }
    static std::optional<platform::UIColor> ostrelGreenTransparent() {
        return platform::UIColor::named(kGreenTransparentName);
    }
    static std::optional<platform::UIColor> ostrelLightGreen() {
        return platform::UIColor::named(kLightGreenName);
    }
    static std::optional<platform::UIColor> ostrelTableBackground() {
        return platform::UIColor::named(kTableBackgroundName);
    }
    static std::optional<platform::UIColor> ostrelCardLayoutBackground() {
        return platform::UIColor::named(kCardLayoutBackgroundName);
    }
};

}  // namespace ostrel
