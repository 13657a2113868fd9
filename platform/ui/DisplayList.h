#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"
#include "platform/ui/TextLayout.h"
#include "platform/uikit/UIColor.h"

namespace platform::ui {

// What a laid-out view tree draws, in canvas coordinates (points, y down), back to front.
// Push/Begin items are always closed by their Pop/End counterparts, properly nested.
struct FillItem {
    Path path;
    RGBA color;
    bool evenOdd = false;
};
struct StrokeItem {
    Path path;
    RGBA color;
    StrokeStyle style;
};
struct TextItem {
    Rect frame;
    std::vector<TextLine> lines;  // positions relative to the frame's origin
    Font::Weight weight = Font::Weight::regular;
    double fontSize = 0;
    RGBA color;
    bool truncated = false;
};
struct ImageItem {
    Rect frame;
    std::string name;
    std::string file;  // the resource file drawn into the frame, stretched
};
struct PushClipItem {
    Path path;
};
struct PopClipItem {};
struct PushOpacityItem {
    double opacity = 1;
};
struct PopOpacityItem {};
struct BeginLinkItem {
    std::string url;
    Rect frame;
};
struct EndLinkItem {};

using DisplayItem =
    std::variant<FillItem, StrokeItem, TextItem, ImageItem, PushClipItem, PopClipItem,
                 PushOpacityItem, PopOpacityItem, BeginLinkItem, EndLinkItem>;

struct LinkArea {
    std::string url;
    Rect frame;
    bool operator==(const LinkArea&) const = default;
};

struct DisplayList {
    Size size;
    // The URL a tap anywhere opens, set by widgetURL.
    std::optional<std::string> widgetURL;
    std::vector<DisplayItem> items;

    // Every tap area: the widget URL over the whole canvas first, then each link in order.
    std::vector<LinkArea> links() const;

    template <typename T>
    std::vector<T> itemsOf() const {
        std::vector<T> found;
        for (const auto& item : items)
            if (const T* typed = std::get_if<T>(&item)) found.push_back(*typed);
        return found;
    }
};

// Collects items while a view tree is drawn; drops any item with a coordinate, size or angle
// that is not finite, so one bad value loses only its own shape.
class DisplayListBuilder {
  public:
    explicit DisplayListBuilder(Size size) { list_.size = size; }

    void fill(Path path, RGBA color, bool evenOdd = false);
    void stroke(Path path, RGBA color, const StrokeStyle& style);
    void text(TextItem item);
    void image(ImageItem item);
    // Each push returns whether it was recorded; pop only what was pushed.
    bool pushClip(Path path);
    void popClip();
    bool pushOpacity(double opacity);
    void popOpacity();
    bool beginLink(std::string url, Rect frame);
    void endLink();
    void setWidgetURL(std::string url);

    DisplayList finish() && { return std::move(list_); }

  private:
    DisplayList list_;
};

}  // namespace platform::ui
