#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Path.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Children laid out top to bottom. Spacing left out is the platform's default (8 points).
// Space goes first to the least flexible children, each taking its share of what is left.
class VStack : public View {
  public:
    VStack(HorizontalAlignment alignment, std::optional<double> spacing,
           const std::vector<View>& content);
    explicit VStack(const std::vector<View>& content)
        : VStack(HorizontalAlignment::center, std::nullopt, content) {}
};

// Children laid out leading to trailing, as VStack does vertically.
class HStack : public View {
  public:
    HStack(VerticalAlignment alignment, std::optional<double> spacing,
           const std::vector<View>& content);
    explicit HStack(const std::vector<View>& content)
        : HStack(VerticalAlignment::center, std::nullopt, content) {}
};

// Children back to front, each proposed the stack's own proposal, aligned together.
class ZStack : public View {
  public:
    ZStack(Alignment alignment, const std::vector<View>& content);
    explicit ZStack(const std::vector<View>& content) : ZStack(Alignment::center(), content) {}
};

// Flexible space along its stack's axis (both axes outside a stack); never shorter than
// `minLength`, by default the platform's spacing.
class Spacer : public View {
  public:
    explicit Spacer(std::optional<double> minLength = std::nullopt);
};

// A text set in the environment's font, colour, line limit and minimum scale factor.
class Text : public View {
  public:
    // Looks `key` up through the environment's string resolver with `arguments`.
    explicit Text(std::string key, std::vector<std::string> arguments = {});
    // Shows `content` as it is.
    static Text verbatim(std::string content);

  private:
    explicit Text(View view) : View(std::move(view)) {}
};

// A picture of the bundle by name, at its natural size unless made resizable. A name the
// bundle lacks draws nothing (zero size, or the offered size when resizable).
class Image : public View {
  public:
    explicit Image(std::string name);
    // Stretches the picture over whatever size it is offered.
    Image resizable() const;

  private:
    Image(std::string name, bool resizable);
    std::string name_;
};

// A view drawn as a path within the size it is offered (10 × 10 when nothing is offered).
// As a view it is filled with the foreground colour.
class Shape : public View {
  public:
    using PathInRect = std::function<Path(Rect)>;
    explicit Shape(PathInRect pathInRect);
    // A fixed path in the view's own coordinates.
    explicit Shape(Path path);

    View fill(Color color) const;
    View stroke(Color color, StrokeStyle style) const;
    Path path(Rect rect) const { return pathInRect_(rect); }

  private:
    PathInRect pathInRect_;
};

class Rectangle : public Shape {
  public:
    Rectangle();
};

// The largest circle centred in the frame.
class Circle : public Shape {
  public:
    Circle();
};

enum class RoundedCornerStyle { circular, continuous };

class RoundedRectangle : public Shape {
  public:
    explicit RoundedRectangle(Size cornerSize,
                              RoundedCornerStyle style = RoundedCornerStyle::circular);
};

struct GeometryProxy {
    Size size;
};

// Takes the whole size offered and places its content at the top leading corner, proposing
// it that size.
class GeometryReader : public View {
  public:
    explicit GeometryReader(std::function<View(const GeometryProxy&)> content);
};

// Views with no layout of their own: inside a stack they are the stack's children, and a
// modifier on the group applies to each of them.
class Group : public View {
  public:
    explicit Group(std::vector<View> content);
};

// One view per element of `data`, grouped.
class ForEach : public Group {
  public:
    template <typename Data, typename Content>
    ForEach(const Data& data, Content content) : Group(collect(data, content)) {}

  private:
    template <typename Data, typename Content>
    static std::vector<View> collect(const Data& data, Content& content) {
        std::vector<View> views;
        for (const auto& element : data) views.push_back(View(content(element)));
        return views;
    }
};

// A tap area opening `destination` around each of its label views.
class Link : public View {
  public:
    Link(std::string destination, std::vector<View> label);
};

// A view built from the environment it is shown in.
class EnvironmentReader : public View {
  public:
    explicit EnvironmentReader(std::function<View(const EnvironmentValues&)> content);
};

// A view that fills what it is offered with a colour.
View colorView(Color color);

}  // namespace platform::ui
