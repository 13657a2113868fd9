/*
 * Wraps a view in modifier nodes and turns a finished tree into a size or a display list. A
 * modifier called on a view allocates a new node around a copy of that view, so the modifier
 * applied last is outermost and sees the proposal first. Sizes travel back up from the child;
 * drawing then travels down with a frame and the proposal that frame was chosen for. Nodes store
 * no layout results, so drawing works out child proposals and sizes again, and both passes must
 * derive them the same way. Text and colour settings are environment changes that leaf views read
 * later.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Views.h"

namespace platform::ui {

// A view that is not a group stands for itself. The view is passed in because a node holds no
// pointer to the shared handle that owns it.
std::vector<View> ViewNode::flatten(const View& self) const { return {self}; }

namespace {

// Infinity passes through unchanged, which matters because stacks propose an infinite length to
// find out how far a child can grow. Infinity minus infinity is NaN and ends up as 0.
double nonNegative(double value) { return std::isnan(value) ? 0 : std::max(0.0, value); }

// An unset dimension stays unset, so the child still picks its own ideal length. A proposal of 20
// shrunk by 32 gives 0, not -12.
std::optional<double> shrink(std::optional<double> dimension, double by) {
    if (!dimension) return std::nullopt;
    return nonNegative(*dimension - by);
}

// A node wrapping one child; a modifier on a group applies to each of its views.
class ModifierNode : public ViewNode {
  public:
    explicit ModifierNode(View child) : child_(std::move(child)) {}

    // Lets a modifier on a group reach the group's views: the child is flattened and each
    // resulting view gets its own copy of this modifier through rewrap. An empty group yields no
    // views, so the modifier disappears with it.
    std::vector<View> flatten(const View& self) const override {
        auto children = child_.flatten();
        // Comparing nodes tells a plain view from a group holding one view. The plain view
        // flattens to itself, so the existing wrapper can be kept; the group returns a different
        // node, which has to be wrapped anew.
        if (children.size() == 1 && children.front().node() == child_.node()) return {self};
        std::vector<View> wrapped;
        wrapped.reserve(children.size());
        for (auto& child : children) wrapped.push_back(rewrap(std::move(child)));
        return wrapped;
    }

    // Sizing passes straight through by default, so a modifier that overrides draw alone cannot
    // change the layout around it.
    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        return child_.node()->sizeThatFits(proposal, context);
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        child_.node()->draw(frame, proposal, context, out);
    }

  protected:
    // Must build the same modifier with the same settings around another child. A setting left out
    // here would be lost as soon as the modifier is applied to a group.
    virtual View rewrap(View child) const = 0;
    const View& child() const { return child_; }

  private:
    View child_;
};

// Offers the child what is left inside the insets and adds the insets back to its answer. With 16
// on every edge, a 100x50 proposal reaches the child as 68x18; if it takes 40x18, the padded size
// is 72x50.
class PaddingNode final : public ModifierNode {
  public:
    PaddingNode(View child, EdgeInsets insets) : ModifierNode(std::move(child)), insets_(insets) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        Size inner = child().node()->sizeThatFits(inset(proposal), context);
        return {inner.width + horizontal(), inner.height + vertical()};
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // A frame smaller than the insets leaves the child an empty rectangle instead of one with
        // a negative size.
        Rect inner(frame.x + insets_.leading, frame.y + insets_.top,
                   nonNegative(frame.width - horizontal()), nonNegative(frame.height - vertical()));
        child().node()->draw(inner, inset(proposal), context, out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<PaddingNode>(std::move(child), insets_));
    }

  private:
    double horizontal() const { return insets_.leading + insets_.trailing; }
    double vertical() const { return insets_.top + insets_.bottom; }
    ProposedSize inset(ProposedSize proposal) const {
        return {shrink(proposal.width, horizontal()), shrink(proposal.height, vertical())};
    }
    EdgeInsets insets_;
};

// A set dimension replaces both the proposal to the child and the child's answer. With width 100
// and no height, a 300x40 proposal becomes 100x40; a child choosing 60x20 gives a frame of 100x20,
// and centred it is drawn 20 from the left.
class FrameNode final : public ModifierNode {
  public:
    FrameNode(View child, std::optional<double> width, std::optional<double> height,
              Alignment alignment)
        : ModifierNode(std::move(child)),
          width_(valid(width)),
          height_(valid(height)),
          alignment_(alignment) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        Size inner = child().node()->sizeThatFits(childProposal(proposal), context);
        return {width_.value_or(inner.width), height_.value_or(inner.height)};
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        ProposedSize inner = childProposal(proposal);
        // The reported size may differ from the child's in a fixed dimension, so the child is
        // measured again to align it. It is drawn at its own size and is not clipped, so it can
        // extend beyond the frame.
        Size size = child().node()->sizeThatFits(inner, context);
        Point origin = alignedOrigin(alignment_, frame.size(), size);
        child().node()->draw(Rect({frame.x + origin.x, frame.y + origin.y}, size), inner, context,
                             out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<FrameNode>(std::move(child), width_, height_, alignment_));
    }

  private:
    // A dimension that is not a finite length is no dimension at all.
    static std::optional<double> valid(std::optional<double> dimension) {
        // Unset and infinite dimensions both fall back to the child's, and a negative length
        // becomes 0 so that the reported size cannot go below zero.
        if (!dimension || !std::isfinite(*dimension)) return std::nullopt;
        return std::max(0.0, *dimension);
    }
    ProposedSize childProposal(ProposedSize proposal) const {
        return {width_ ? width_ : proposal.width, height_ ? height_ : proposal.height};
    }
    std::optional<double> width_;
    std::optional<double> height_;
    Alignment alignment_;
};

// Removes the proposal along the chosen axes, so the child answers with its ideal length there
// whatever space the parent has. Text with its width removed, for example, is no longer wrapped,
// and the result may be larger than the parent proposed.
class FixedSizeNode final : public ModifierNode {
  public:
    FixedSizeNode(View child, bool horizontal, bool vertical)
        : ModifierNode(std::move(child)), horizontal_(horizontal), vertical_(vertical) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        return child().node()->sizeThatFits(childProposal(proposal), context);
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        ProposedSize inner = childProposal(proposal);
        Size size = child().node()->sizeThatFits(inner, context);
        // When the frame is the size reported by sizeThatFits, the child fills it exactly.
        // Centring matters if a parent hands over a frame of another size.
        Point origin = alignedOrigin(Alignment::center(), frame.size(), size);
        child().node()->draw(Rect({frame.x + origin.x, frame.y + origin.y}, size), inner, context,
                             out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<FixedSizeNode>(std::move(child), horizontal_, vertical_));
    }

  private:
    ProposedSize childProposal(ProposedSize proposal) const {
        if (horizontal_) proposal.width.reset();
        if (vertical_) proposal.height.reset();
        return proposal;
    }
    bool horizontal_;
    bool vertical_;
};

class OffsetNode final : public ModifierNode {
  public:
    OffsetNode(View child, double x, double y) : ModifierNode(std::move(child)), x_(x), y_(y) {}

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // The frame is a local copy, so the shift reaches this subtree alone, while parent and
        // siblings keep the space reserved at the old place. A link inside receives the shifted
        // frame, so its tap area moves as well; a link outside keeps its own.
        frame.x += x_;
        frame.y += y_;
        child().node()->draw(frame, proposal, context, out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<OffsetNode>(std::move(child), x_, y_));
    }

  private:
    double x_;
    double y_;
};

class OpacityNode final : public ModifierNode {
  public:
    OpacityNode(View child, double opacity) : ModifierNode(std::move(child)), opacity_(opacity) {}

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // Full opacity needs no group in the display list, so the child is drawn directly.
        if (opacity_ >= 1) {
            child().node()->draw(frame, proposal, context, out);
            return;
        }
        // A false return means no group was opened: the child is skipped and popOpacity must not
        // be called. Skipping also leaves out links and widget URLs set inside the child.
        if (!out.pushOpacity(opacity_)) return;
        child().node()->draw(frame, proposal, context, out);
        out.popOpacity();
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<OpacityNode>(std::move(child), opacity_));
    }

  private:
    double opacity_;
};

// Runs its change on a copy of the surrounding environment and shows the result to the child
// alone. Outer nodes run before inner ones, so the setting closest to the view wins: after
// .font(a).font(b) the text is set in a. The change runs on every sizing and every drawing, often
// several times per layout, so it must give the same result each time.
class EnvironmentNode final : public ModifierNode {
  public:
    using Change = std::function<void(EnvironmentValues&)>;
    EnvironmentNode(View child, Change change)
        : ModifierNode(std::move(child)), change_(std::move(change)) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        // The context keeps a reference to the environment, not a copy, so this local has to
        // outlive the call into the child.
        EnvironmentValues env = changed(context);
        return child().node()->sizeThatFits(proposal, context.withEnvironment(env));
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        EnvironmentValues env = changed(context);
        child().node()->draw(frame, proposal, context.withEnvironment(env), out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<EnvironmentNode>(std::move(child), change_));
    }

  private:
    EnvironmentValues changed(const LayoutContext& context) const {
        EnvironmentValues env = context.environment;
        change_(env);
        return env;
    }
    Change change_;
};

// Inherits the child's size, so the background cannot influence layout. The display list is filled
// back to front, which is why the background is drawn before the child.
class BackgroundNode final : public ModifierNode {
  public:
    BackgroundNode(View child, View background, Alignment alignment)
        : ModifierNode(std::move(child)),
          background_(std::move(background)),
          alignment_(alignment) {}

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // The background is offered the frame actually given to the view, not the proposal the
        // view received, which may have been larger or unset.
        ProposedSize offered{frame.width, frame.height};
        // The background does not take part in the enclosing stack, so a spacer inside it grows
        // along both axes.
        LayoutContext inner = context.outsideStack();
        Size size = background_.node()->sizeThatFits(offered, inner);
        Point origin = alignedOrigin(alignment_, frame.size(), size);
        background_.node()->draw(Rect({frame.x + origin.x, frame.y + origin.y}, size), offered,
                                 inner, out);
        child().node()->draw(frame, proposal, context, out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<BackgroundNode>(std::move(child), background_, alignment_));
    }

  private:
    View background_;
    Alignment alignment_;
};

class ClipNode final : public ModifierNode {
  public:
    ClipNode(View child, Shape shape) : ModifierNode(std::move(child)), shape_(std::move(shape)) {}

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // The outline is built from this view's frame, not from what the child draws. If pushClip
        // returns false, the child is skipped and no popClip is due.
        if (!out.pushClip(shape_.path(frame))) return;
        child().node()->draw(frame, proposal, context, out);
        out.popClip();
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<ClipNode>(std::move(child), shape_));
    }

  private:
    Shape shape_;
};

class WidgetURLNode final : public ModifierNode {
  public:
    WidgetURLNode(View child, std::string url)
        : ModifierNode(std::move(child)), url_(std::move(url)) {}

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // Set before the child is drawn, so with nested widget URLs the outer one reaches the
        // builder first and the inner one after it.
        out.setWidgetURL(url_);
        child().node()->draw(frame, proposal, context, out);
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<WidgetURLNode>(std::move(child), url_));
    }

  private:
    std::string url_;
};

}  // namespace

// A link is a modifier: around a group of label views it makes one tap area per view.
class LinkNode final : public ModifierNode {
  public:
    LinkNode(View child, std::string url) : ModifierNode(std::move(child)), url_(std::move(url)) {}

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // The label is drawn whether or not a link was opened, but endLink may follow only a
        // beginLink that returned true.
        bool linked = out.beginLink(url_, frame);
        child().node()->draw(frame, proposal, context, out);
        if (linked) out.endLink();
    }

  protected:
    View rewrap(View child) const override {
        return View(std::make_shared<LinkNode>(std::move(child), url_));
    }

  private:
    std::string url_;
};

// Lets the Link view create this node without seeing the class. Views.cpp repeats the declaration
// by hand, so both signatures have to change together.
std::shared_ptr<const ViewNode> makeLinkNode(View label, std::string url) {
    return std::make_shared<LinkNode>(std::move(label), std::move(url));
}

View View::padding() const { return padding(Edge::all, std::nullopt); }

View View::padding(double length) const { return padding(Edge::all, length); }

// A missing length means the default, while edges outside the set keep the value a new EdgeInsets
// starts with.
View View::padding(Edge edges, std::optional<double> length) const {
    double value = length.value_or(kDefaultPadding);
    EdgeInsets insets;
    if (contains(edges, Edge::top)) insets.top = value;
    if (contains(edges, Edge::leading)) insets.leading = value;
    if (contains(edges, Edge::bottom)) insets.bottom = value;
    if (contains(edges, Edge::trailing)) insets.trailing = value;
    return padding(insets);
}

// The other overloads end here. Calls nest instead of replacing each other, so padding(4) applied
// twice insets by 8.
View View::padding(EdgeInsets insets) const {
    return View(std::make_shared<PaddingNode>(*this, insets));
}

View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
    return View(std::make_shared<FrameNode>(*this, width, height, alignment));
}

View View::fixedSize(bool horizontal, bool vertical) const {
    return View(std::make_shared<FixedSizeNode>(*this, horizontal, vertical));
}

View View::offset(double x, double y) const {
    return View(std::make_shared<OffsetNode>(*this, x, y));
}

View View::opacity(double value) const { return View(std::make_shared<OpacityNode>(*this, value)); }

// The font, text and colour modifiers are built on this. Their lambdas capture by value because
// the node keeps them long after the caller's arguments are gone.
View View::environment(std::function<void(EnvironmentValues&)> change) const {
    return View(std::make_shared<EnvironmentNode>(*this, std::move(change)));
}

View View::foregroundColor(const Color& color) const {
    return environment([color](EnvironmentValues& env) { env.foregroundColor = color; });
}

View View::font(Font font) const {
    return environment([font](EnvironmentValues& env) { env.font = font; });
}

// No value is a change too: it lifts a limit set further out for this subtree.
View View::lineLimit(std::optional<int> lines) const {
    return environment([lines](EnvironmentValues& env) { env.lineLimit = lines; });
}

View View::minimumScaleFactor(double factor) const {
    return environment([factor](EnvironmentValues& env) { env.minimumScaleFactor = factor; });
}

View View::colorScheme(ColorScheme scheme) const {
    return environment([scheme](EnvironmentValues& env) { env.colorScheme = scheme; });
}

View View::background(View background, Alignment alignment) const {
    return View(std::make_shared<BackgroundNode>(*this, std::move(background), alignment));
}

// A colour becomes a filled rectangle that takes the whole size it is offered, which leaves the
// alignment no spare room to act on.
View View::background(Color color, Alignment alignment) const {
    return background(colorView(std::move(color)), alignment);
}

View View::clipShape(const Shape& shape) const {
    return View(std::make_shared<ClipNode>(*this, shape));
}

View View::widgetURL(std::string url) const {
    return View(std::make_shared<WidgetURLNode>(*this, std::move(url)));
}

// Sizes the view first, then draws it centred at the size it chose, with the same proposal in both
// steps. A view choosing 40x20 on a 100x100 canvas is placed at (30, 40). The root context has no
// stack axis, so a spacer at the top level grows both ways.
DisplayList makeDisplayList(const View& view, Size size, const EnvironmentValues& environment) {
    DisplayListBuilder out(size);
    LayoutContext context{environment, std::nullopt};
    ProposedSize proposal{size.width, size.height};
    Size chosen = view.node()->sizeThatFits(proposal, context);
    Point origin = alignedOrigin(Alignment::center(), size, chosen);
    view.node()->draw(Rect(origin, chosen), proposal, context, out);
    // Finishing consumes the builder, so nothing may be added to it afterwards.
    return std::move(out).finish();
}

Size sizeThatFits(const View& view, ProposedSize proposal, const EnvironmentValues& environment) {
    return view.node()->sizeThatFits(proposal, LayoutContext{environment, std::nullopt});
}

}  // namespace platform::ui
