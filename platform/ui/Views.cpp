/*
 * Implements the containers and leaf views: how they answer a size proposal and what they add to
 * the display list. The public view classes are thin constructors that create a node and hand it
 * to View; the behaviour lives in the nodes. Containers flatten their content once, when built, so
 * groups dissolve into the container around them, and they tell children through the context
 * whether they sit in a stack. Sizes are not cached: drawing repeats the measurement with the
 * proposal used for sizing, so equal input must give equal answers. Colours and strings are
 * resolved late, from the environment in force at that point.
 */
#include "platform/ui/Views.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/ui/ImageStore.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {

// Defined in View.cpp, because the link node derives from the modifier base class that is private
// to that file.
std::shared_ptr<const ViewNode> makeLinkNode(View label, std::string url);

namespace {

// The length a shape or geometry reader takes in a dimension that was not proposed.
constexpr double kShapeDefaultLength = 10;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Keeps source order and dissolves nested groups, since a group flattens its own content the same
// way: a, Group{b, Group{c}} becomes a, b, c. An empty group adds nothing, so a stack leaves no
// gap for it.
std::vector<View> flattenAll(const std::vector<View>& views) {
    std::vector<View> flat;
    for (const auto& view : views) {
        auto children = view.flatten();
        flat.insert(flat.end(), children.begin(), children.end());
    }
    return flat;
}

// When the colour resolves to nothing, `visible` is false and the returned value is a mere filler
// that must not be drawn. Without a colour in the environment the system label colour is used.
RGBA foreground(const EnvironmentValues& env, bool& visible) {
    Color color = env.foregroundColor.value_or(Color(UIColor::label()));
    auto resolved = color.resolve(env.colorScheme);
    visible = resolved.has_value();
    return resolved.value_or(RGBA{});
}

// Lays children out along one axis: the least flexible first, each offered an equal share of
// the length still left.
class StackNode final : public ViewNode {
  public:
    // The alignment arrives as an integer so that one class can serve both directions; the axis
    // tells which enum it came from.
    StackNode(Axis axis, int alignment, std::optional<double> spacing,
              const std::vector<View>& content)
        : axis_(axis),
          alignment_(alignment),
          spacing_(spacing.value_or(kDefaultSpacing)),
          children_(flattenAll(content)) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        auto sizes = allocate(proposal, context).sizes;
        return total(sizes);
    }

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        // Works from the proposal, not from the frame, so the children get the same shares as
        // during sizing.
        auto allocation = allocate(proposal, context);
        Size whole = frame.size();
        LayoutContext inner{context.environment, axis_};
        double along = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            Size size = allocation.sizes[i];
            Rect placed;
            // Children advance by their own length plus the spacing. In a vertical stack whose
            // frame starts at y 10, with heights 20 and 30 and spacing 8, they land at y 10 and
            // 38. Across the axis each child is aligned separately within the whole frame.
            if (axis_ == Axis::vertical) {
                double x = alignedOffset(static_cast<HorizontalAlignment>(alignment_), whole.width,
                                         size.width);
                placed = Rect(frame.x + x, frame.y + along, size.width, size.height);
                along += size.height + spacing_;
            } else {
                double y = alignedOffset(static_cast<VerticalAlignment>(alignment_), whole.height,
                                         size.height);
                placed = Rect(frame.x + along, frame.y + y, size.width, size.height);
                along += size.width + spacing_;
            }
            // Passes on the proposal this child was measured with, so text, for instance, breaks
            // into the same lines it was sized for.
            children_[i].node()->draw(placed, allocation.proposals[i], inner, out);
        }
    }

  private:
    // Both vectors follow the order of the children, not the order in which space was handed out.
    struct Allocation {
        std::vector<ProposedSize> proposals;
        std::vector<Size> sizes;
    };

    double length(Size size) const { return axis_ == Axis::vertical ? size.height : size.width; }
    ProposedSize make(std::optional<double> along, std::optional<double> across) const {
        return axis_ == Axis::vertical ? ProposedSize{across, along} : ProposedSize{along, across};
    }

    // Hands out the length from the least to the most flexible child, so that what rigid children
    // leave over goes to those that can use it. Take a horizontal stack 200 wide with spacing 8, a
    // 40-wide image and two rectangles: 184 is left after the gaps, the image is offered 61.3 and
    // takes 40, and the rectangles get 72 each.
    Allocation allocate(ProposedSize proposal, const LayoutContext& context) const {
        LayoutContext inner{context.environment, axis_};
        std::size_t count = children_.size();
        Allocation result{std::vector<ProposedSize>(count), std::vector<Size>(count)};
        // Also guards the gap count below, where an unsigned count of 0 minus 1 would wrap around
        // to a huge number.
        if (count == 0) return result;
        std::optional<double> along = axis_ == Axis::vertical ? proposal.height : proposal.width;
        std::optional<double> across = axis_ == Axis::vertical ? proposal.width : proposal.height;

        // Without a finite length there is nothing to divide, so each child gets the same open
        // proposal. A stack inside another stack takes this path when its parent probes it with
        // infinity.
        if (!along || std::isinf(*along)) {
            for (std::size_t i = 0; i < count; ++i) {
                result.proposals[i] = make(along, across);
                result.sizes[i] = children_[i].node()->sizeThatFits(result.proposals[i], inner);
            }
            return result;
        }

        // Flexibility is the difference between a child's length at an infinite and at a zero
        // proposal: 0 for a fixed image, infinite for a shape or spacer. These probes come on top
        // of the final measurement, so the work multiplies with each level of nested stacks.
        std::vector<double> flexibility(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& node = children_[i].node();
            double smallest = length(node->sizeThatFits(make(0.0, across), inner));
            double largest = length(node->sizeThatFits(make(kInfinity, across), inner));
            double flex = largest - smallest;
            // A child that is infinite at both ends gives infinity minus infinity, which is NaN.
            // It counts as fully flexible, because NaN would break the consistent ordering the
            // sort depends on.
            flexibility[i] = std::isnan(flex) ? kInfinity : flex;
        }
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        // Stable, so equally flexible children are served in source order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return flexibility[a] < flexibility[b];
        });

        // The gaps are taken off first; if they alone exceed the length, the children share 0.
        double remaining = std::max(0.0, *along - spacing_ * static_cast<double>(count - 1));
        std::size_t left = count;
        for (std::size_t index : order) {
            // A child may take more than its share and push the remainder below zero. If 30 is
            // left and a child takes 50, those after it are offered 0, not a negative length.
            double share = std::max(0.0, remaining / static_cast<double>(left));
            result.proposals[index] = make(share, across);
            result.sizes[index] =
                children_[index].node()->sizeThatFits(result.proposals[index], inner);
            remaining -= length(result.sizes[index]);
            --left;
        }
        return result;
    }

    // Adds up what the children really took plus the gaps between them, so the result can be
    // larger than the proposal. Across the axis the largest child decides.
    Size total(const std::vector<Size>& sizes) const {
        if (sizes.empty()) return {};
        double along = spacing_ * static_cast<double>(sizes.size() - 1);
        double across = 0;
        for (const auto& size : sizes) {
            along += length(size);
            across = std::max(across, axis_ == Axis::vertical ? size.width : size.height);
        }
        return axis_ == Axis::vertical ? Size{across, along} : Size{along, across};
    }

    Axis axis_;
    // Holds a HorizontalAlignment in a vertical stack and a VerticalAlignment in a horizontal one,
    // and must be cast back accordingly.
    int alignment_;
    double spacing_;
    std::vector<View> children_;
};

// Children over one another, each offered the same proposal.
class OverlayNode final : public ViewNode {
  public:
    OverlayNode(Alignment alignment, const std::vector<View>& content)
        : alignment_(alignment), children_(flattenAll(content)) {}

    // Width and height are maximised separately, so children of 100x20 and 30x60 give 100x60, a
    // size neither of them has.
    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        Size result;
        // Ends the influence of any stack further out, so a spacer in here grows in both
        // directions.
        LayoutContext inner = context.outsideStack();
        for (const auto& child : children_) {
            Size size = child.node()->sizeThatFits(proposal, inner);
            result.width = std::max(result.width, size.width);
            result.height = std::max(result.height, size.height);
        }
        return result;
    }

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        LayoutContext inner = context.outsideStack();
        // Later children are drawn over earlier ones, each aligned in the frame by its own size.
        for (const auto& child : children_) {
            Size size = child.node()->sizeThatFits(proposal, inner);
            Point origin = alignedOrigin(alignment_, frame.size(), size);
            child.node()->draw(Rect({frame.x + origin.x, frame.y + origin.y}, size), proposal,
                               inner, out);
        }
    }

  private:
    Alignment alignment_;
    std::vector<View> children_;
};

// Inside a container or under a modifier a group vanishes through flatten. The overlay serves the
// cases where the group itself is sized or drawn, such as the root of a tree or a background, and
// there its views lie over one another, centred.
class GroupNode final : public ViewNode {
  public:
    explicit GroupNode(std::vector<View> content)
        : content_(std::move(content)), overlay_(Alignment::center(), content_) {}

    std::vector<View> flatten(const View&) const override { return flattenAll(content_); }
    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        return overlay_.sizeThatFits(proposal, context);
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        overlay_.draw(frame, proposal, context, out);
    }

  private:
    // Must stay declared before the overlay, which is built from it: members are initialised in
    // the order of their declaration.
    std::vector<View> content_;
    OverlayNode overlay_;
};

class SpacerNode final : public ViewNode {
  public:
    // Left out, the minimum is the default stack spacing of 8; a negative one becomes 0.
    explicit SpacerNode(std::optional<double> minLength)
        : minLength_(std::max(0.0, minLength.value_or(kDefaultSpacing))) {}

    // Takes what it is offered but not less than its minimum: with a minimum of 8, an offer of 50
    // gives 50, while 3 or no offer gives 8. In a stack it has no extent across the axis, so it
    // cannot widen the stack. An infinite offer is accepted whole, which makes the stack serve it
    // among the last.
    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        auto grow = [&](std::optional<double> offered) {
            return offered ? std::max(*offered, minLength_) : minLength_;
        };
        if (context.stackAxis == Axis::vertical) return {0, grow(proposal.height)};
        if (context.stackAxis == Axis::horizontal) return {grow(proposal.width), 0};
        return {grow(proposal.width), grow(proposal.height)};
    }
    void draw(Rect, ProposedSize, const LayoutContext&, DisplayListBuilder&) const override {}

  private:
    double minLength_;
};

class TextNode final : public ViewNode {
  public:
    TextNode(std::string content, std::vector<std::string> arguments, bool verbatim)
        : content_(std::move(content)), arguments_(std::move(arguments)), verbatim_(verbatim) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        return layout(proposal, context.environment).size;
    }

    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        const auto& env = context.environment;
        bool visible = false;
        RGBA color = foreground(env, visible);
        // Leaves before the costly text layout when the colour resolves to nothing. The text still
        // keeps its space, since sizing ignores colour.
        if (!visible) return;
        // Lays the text out again with the proposal used for sizing, so the lines match the
        // reserved size.
        auto result = layout(proposal, env);
        TextItem item;
        item.frame = Rect(frame.origin(), result.size);
        item.lines = std::move(result.lines);
        item.weight = env.font.weight();
        // The size after shrinking, which may be smaller than the one in the environment's font.
        item.fontSize = result.fontSize;
        item.color = color;
        item.truncated = result.truncated;
        out.text(std::move(item));
    }

  private:
    // Verbatim text is used untouched. Otherwise the resolver from the environment gets the key
    // and its arguments; without one, the key itself serves as the format string.
    std::string resolved(const EnvironmentValues& env) const {
        if (verbatim_) return content_;
        if (env.stringResolver) return env.stringResolver(content_, arguments_);
        return formatObjectPlaceholders(content_, arguments_);
    }
    TextLayoutResult layout(ProposedSize proposal, const EnvironmentValues& env) const {
        return layoutText(resolved(env), env.font, env.lineLimit, env.minimumScaleFactor, proposal);
    }

    std::string content_;
    std::vector<std::string> arguments_;
    bool verbatim_;
};

class ImageNode final : public ViewNode {
  public:
    ImageNode(std::string name, bool resizable) : name_(std::move(name)), resizable_(resizable) {}

    // An image that cannot be loaded has size zero, but a resizable one still takes up the
    // proposed space and then draws nothing.
    Size sizeThatFits(ProposedSize proposal, const LayoutContext&) const override {
        auto image = loadBundleImage(name_);
        Size natural = image ? image->naturalSize : Size{};
        if (!resizable_) return natural;
        // The dimensions are settled independently, so proportions are not kept: a 200x100 image
        // offered a width of 50 and no height becomes 50x100.
        return {proposal.width.value_or(natural.width), proposal.height.value_or(natural.height)};
    }

    void draw(Rect frame, ProposedSize, const LayoutContext&,
              DisplayListBuilder& out) const override {
        auto image = loadBundleImage(name_);
        if (!image) return;
        out.image(ImageItem{frame, name_, image->file.string()});
    }

  private:
    std::string name_;
    bool resizable_;
};

class ShapeNode final : public ViewNode {
  public:
    // `foreground` takes its colour from the environment while drawing; the other two use the
    // node's own colour, which therefore has to be set for them.
    enum class Paint { foreground, fill, stroke };
    ShapeNode(Shape::PathInRect path, Paint paint, std::optional<Color> color = std::nullopt,
              StrokeStyle style = {})
        : path_(std::move(path)),
          paint_(paint),
          color_(std::move(color)),
          style_(std::move(style)) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext&) const override {
        return {proposal.width.value_or(kShapeDefaultLength),
                proposal.height.value_or(kShapeDefaultLength)};
    }

    void draw(Rect frame, ProposedSize, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        const auto& env = context.environment;
        std::optional<RGBA> color;
        if (paint_ == Paint::foreground) {
            bool visible = false;
            RGBA value = foreground(env, visible);
            if (visible) color = value;
        } else {
            color = color_->resolve(env.colorScheme);
        }
        // A shape accepts an infinite proposal as its size, so a frame without finite bounds can
        // arrive here; no path is built for it.
        if (!color || !frame.isFinite()) return;
        Path path = path_(frame);
        if (paint_ == Paint::stroke)
            out.stroke(std::move(path), *color, style_);
        else
            out.fill(std::move(path), *color);
    }

  private:
    Shape::PathInRect path_;
    Paint paint_;
    std::optional<Color> color_;
    StrokeStyle style_;
};

class GeometryReaderNode final : public ViewNode {
  public:
    explicit GeometryReaderNode(std::function<View(const GeometryProxy&)> content)
        : content_(std::move(content)) {}

    // Answers from the proposal alone. The content cannot be consulted, because it is not built
    // until the final size is known.
    Size sizeThatFits(ProposedSize proposal, const LayoutContext&) const override {
        return {proposal.width.value_or(kShapeDefaultLength),
                proposal.height.value_or(kShapeDefaultLength)};
    }

    void draw(Rect frame, ProposedSize, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        Size size = frame.size();
        // Called while drawing, with the size actually given to the reader, which may differ from
        // what was proposed.
        View content = content_(GeometryProxy{size});
        // The overlay flattens a group returned as content and pins the views to the top leading
        // corner.
        OverlayNode placed(Alignment::topLeading(), {content});
        ProposedSize offered{size.width, size.height};
        LayoutContext inner = context.outsideStack();
        Size chosen = placed.sizeThatFits(offered, inner);
        // The frame grows to hold larger content, so any excess runs out to the right and below:
        // in a 50x50 reader, content of 80x20 gets a frame of 80x50.
        placed.draw(Rect(frame.origin(), {std::max(chosen.width, size.width),
                                          std::max(chosen.height, size.height)}),
                    offered, inner, out);
    }

  private:
    std::function<View(const GeometryProxy&)> content_;
};

// Builds its content anew for sizing and for drawing, so the function must return an equivalent
// view for the same environment. The context is passed on unchanged, so a spacer returned here
// still follows the stack outside. A returned group is not flattened into that stack; it acts as
// an overlay.
class EnvironmentReaderNode final : public ViewNode {
  public:
    explicit EnvironmentReaderNode(std::function<View(const EnvironmentValues&)> content)
        : content_(std::move(content)) {}

    Size sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override {
        return content_(context.environment).node()->sizeThatFits(proposal, context);
    }
    void draw(Rect frame, ProposedSize proposal, const LayoutContext& context,
              DisplayListBuilder& out) const override {
        content_(context.environment).node()->draw(frame, proposal, context, out);
    }

  private:
    std::function<View(const EnvironmentValues&)> content_;
};

}  // namespace

// Replaces %@ with the next argument, %1$@ with the argument of that number and %% with a percent
// sign. Numbered placeholders do not advance the running position, so "%2$@ of %@" with the
// arguments a and b gives "b of a".
std::string formatObjectPlaceholders(const std::string& format,
                                     const std::vector<std::string>& arguments) {
    std::string result;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has nothing after it to inspect and is copied as it is.
        if (format[i] != '%' || i + 1 >= format.size()) {
            result += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        if (format[i + 1] == '@') {
            // With too few arguments the placeholder simply disappears from the result.
            if (next < arguments.size()) result += arguments[next];
            ++next;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t position = 0;
        // Stops reading digits once the number reaches 1000, so a long run of digits cannot
        // overflow. The digit left over is then not a dollar sign, and the sequence is treated as
        // plain text.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && position < 1000)
            position = position * 10 + static_cast<std::size_t>(format[j++] - '0');
        // Needs at least one digit, so "%$@" does not count as a placeholder. Number 0, or one
        // beyond the last argument, inserts nothing but is still consumed.
        if (j + 1 < format.size() && j > i + 1 && format[j] == '$' && format[j + 1] == '@') {
            if (position >= 1 && position <= arguments.size()) result += arguments[position - 1];
            i = j + 1;
            continue;
        }
        // Not a placeholder: only the percent sign is copied and the scan goes on behind it, so
        // "%5d" comes out unchanged.
        result += format[i];
    }
    return result;
}

VStack::VStack(HorizontalAlignment alignment, std::optional<double> spacing,
               const std::vector<View>& content)
    : View(std::make_shared<StackNode>(Axis::vertical, static_cast<int>(alignment), spacing,
                                       content)) {}

HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing,
               const std::vector<View>& content)
    : View(std::make_shared<StackNode>(Axis::horizontal, static_cast<int>(alignment), spacing,
                                       content)) {}

ZStack::ZStack(Alignment alignment, const std::vector<View>& content)
    : View(std::make_shared<OverlayNode>(alignment, content)) {}

Spacer::Spacer(std::optional<double> minLength) : View(std::make_shared<SpacerNode>(minLength)) {}

Text::Text(std::string key, std::vector<std::string> arguments)
    : View(std::make_shared<TextNode>(std::move(key), std::move(arguments), false)) {}

// For text that is already final: no lookup takes place and percent signs stay as they are.
Text Text::verbatim(std::string content) {
    return Text(
        View(std::make_shared<TextNode>(std::move(content), std::vector<std::string>{}, true)));
}

Image::Image(std::string name) : Image(std::move(name), false) {}

// The base class is initialised first and must receive a copy of the name; moving it there would
// leave nothing for the member.
Image::Image(std::string name, bool resizable)
    : View(std::make_shared<ImageNode>(name, resizable)), name_(std::move(name)) {}

// Starts again from the name. The other modifiers return a plain View, which lacks this method, so
// it has to be called before them.
Image Image::resizable() const { return Image(name_, true); }

// The path function is stored beside the node, so that fill and stroke can build new nodes from
// the bare outline.
Shape::Shape(PathInRect pathInRect)
    : View(std::make_shared<ShapeNode>(pathInRect, ShapeNode::Paint::foreground)),
      pathInRect_(std::move(pathInRect)) {}

// A ready-made path is moved to the frame's origin but not scaled, although the shape still
// reports the proposed size as its own.
Shape::Shape(Path path)
    : Shape(PathInRect(
          [path = std::move(path)](Rect rect) { return path.offsetBy(rect.x, rect.y); })) {}

View Shape::fill(Color color) const {
    return View(std::make_shared<ShapeNode>(pathInRect_, ShapeNode::Paint::fill, std::move(color)));
}

View Shape::stroke(Color color, StrokeStyle style) const {
    return View(std::make_shared<ShapeNode>(pathInRect_, ShapeNode::Paint::stroke, std::move(color),
                                            std::move(style)));
}

Rectangle::Rectangle()
    : Shape(PathInRect([](Rect rect) {
          Path path;
          path.addRect(rect);
          return path;
      })) {}

Circle::Circle()
    : Shape(PathInRect([](Rect rect) {
          Path path;
          path.addEllipseInscribedCircle(rect);
          return path;
      })) {}

RoundedRectangle::RoundedRectangle(Size cornerSize, RoundedCornerStyle)
    : Shape(PathInRect([cornerSize](Rect rect) {
          Path path;
          path.addRoundedRect(rect, cornerSize);
          return path;
      })) {}

GeometryReader::GeometryReader(std::function<View(const GeometryProxy&)> content)
    : View(std::make_shared<GeometryReaderNode>(std::move(content))) {}

Group::Group(std::vector<View> content) : View(std::make_shared<GroupNode>(std::move(content))) {}

// Gathering the label in a group gives it both behaviours: in a container the link splits into one
// tap area per label view, and on its own it is a single area over the stacked label.
Link::Link(std::string destination, std::vector<View> label)
    : View(makeLinkNode(Group(std::move(label)), std::move(destination))) {}

EnvironmentReader::EnvironmentReader(std::function<View(const EnvironmentValues&)> content)
    : View(std::make_shared<EnvironmentReaderNode>(std::move(content))) {}

// Fills whatever size is proposed, or 10 in a dimension left open. The colour is resolved at
// drawing time, so it follows the colour scheme.
View colorView(Color color) { return Rectangle().fill(std::move(color)); }

}  // namespace platform::ui
