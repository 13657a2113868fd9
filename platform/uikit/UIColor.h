#pragma once

#include <optional>
#include <string>

namespace platform {

// A colour in sRGB, each component in 0...1 (alpha not premultiplied).
struct RGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const RGBA&) const = default;
    // "#RRGGBB" or "#RRGGBBAA" (case-insensitive); nothing for any other text.
    static std::optional<RGBA> fromHex(const std::string& text);
};

// A dynamic colour: one value for the light appearance and one for the dark.
class UIColor {
  public:
    UIColor(RGBA light, RGBA dark) : light_(light), dark_(dark) {}
    explicit UIColor(RGBA both) : light_(both), dark_(both) {}

    // The named colour of the main bundle: resources/Colors/<name>.json holding
    // {"light": "#RRGGBB[AA]", "dark": "#RRGGBB[AA]"} ("dark" may be left out).
    // Nothing when the file is absent, unreadable or malformed, or the name could leave
    // the folder. Thread-safe; files are read once per path.
    static std::optional<UIColor> named(const std::string& name);

    // The system's primary text colour: black in light, white in dark.
    static UIColor label();
    // The system's background colour: white in light, black in dark.
    static UIColor systemBackground();

    RGBA resolved(bool dark) const { return dark ? dark_ : light_; }
    const RGBA& light() const { return light_; }
    const RGBA& dark() const { return dark_; }

  private:
    RGBA light_;
    RGBA dark_;
};

}  // namespace platform
