#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class View;
class Shape;

// What a node sees while it is sized or drawn.
struct LayoutContext {
    const EnvironmentValues& environment;
    // The axis of the stack this view sits in directly, if any: spacers grow along it only.
    std::optional<Axis> stackAxis;

    LayoutContext withEnvironment(const EnvironmentValues& env) const { return {env, stackAxis}; }
    LayoutContext outsideStack() const { return {environment, std::nullopt}; }
};

// One node of a view tree. Nodes are immutable and shared between copies of a view.
class ViewNode {
  public:
    virtual ~ViewNode() = default;
    // The size the view chooses for `proposal`. Never negative; finite for a finite proposal.
    virtual Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const = 0;
    // Draws the view into `frame` (the size it chose for `proposal`, placed by its parent).
    virtual void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
                      DisplayListBuilder& out) const = 0;
    // The views this one stands for inside a container: itself, or a group's children
    // (each carrying the modifiers applied to the group).
    virtual std::vector<View> flatten(const View& self) const;
};

// A view value: cheap to copy, built by value, changed by modifiers that return new views.
class View {
  public:
    explicit View(std::shared_ptr<const ViewNode> node) : node_(std::move(node)) {}

    const std::shared_ptr<const ViewNode>& node() const { return node_; }
    std::vector<View> flatten() const { return node_->flatten(*this); }

    // The platform's default padding: 16 points on every edge.
    View padding() const;
    View padding(double length) const;
    // `length` left out is the default of 16 points.
    View padding(Edge edges, std::optional<double> length = std::nullopt) const;
    View padding(EdgeInsets insets) const;
    // A dimension left out is taken from the child.
    View frame(std::optional<double> width, std::optional<double> height,
               Alignment alignment = Alignment::center()) const;
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    // Moves the drawing, not the layout.
    View offset(double x, double y) const;
    View opacity(double value) const;
    View foregroundColor(const Color& color) const;
    View font(Font font) const;
    View lineLimit(std::optional<int> lines) const;
    View minimumScaleFactor(double factor) const;
    // `background` is proposed this view's size and drawn behind it.
    View background(View background, Alignment alignment = Alignment::center()) const;
    View background(Color color, Alignment alignment = Alignment::center()) const;
    View clipShape(const Shape& shape) const;
    // The URL a tap anywhere on the widget opens.
    View widgetURL(std::string url) const;
    View environment(std::function<void(EnvironmentValues&)> change) const;
    View colorScheme(ColorScheme scheme) const;

  private:
    std::shared_ptr<const ViewNode> node_;
};

// The default stack spacing and padding of the platform.
inline constexpr double kDefaultSpacing = 8;
inline constexpr double kDefaultPadding = 16;

// Lays `view` out in a canvas of `size` (the view is proposed that size and centred in it)
// and lists what it draws.
DisplayList makeDisplayList(const View& view, Size size, const EnvironmentValues& environment = {});

// The size `view` chooses for `proposal`.
Size sizeThatFits(const View& view, ProposedSize proposal,
                  const EnvironmentValues& environment = {});

}  // namespace platform::ui
