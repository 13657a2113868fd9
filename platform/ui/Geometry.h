/*
 * Holds the plain value types that layout and drawing share, and the arithmetic that places one
 * box inside another. Coordinates grow to the right and downwards, so top and leading stand for
 * offset zero. An alignment is a pair of independent choices, and alignedOrigin turns it into a
 * point by running the one-dimensional alignedOffset once for width and once for height.
 */
#pragma once

#include <cmath>
#include <optional>

namespace platform::ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// An origin with a size. Nothing normalises it, so a negative width or height is kept and puts
// maxX or maxY before the origin.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rect() = default;
    Rect(double x, double y, double width, double height)
        : x(x), y(y), width(width), height(height) {}
    Rect(Point origin, Size size)
        : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    // Tests the four stored fields only; maxX and maxY are sums and could still overflow for huge
    // values.
    bool isFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) &&
               std::isfinite(height);
    }
    bool operator==(const Rect&) const = default;
};

// What a parent offers a child: a dimension left out asks for the child's ideal size.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    // Both dimensions are left out, which differs from a proposal of zero: zero is a real offer of
    // no room.
    static ProposedSize unspecified() { return {}; }
    bool operator==(const ProposedSize&) const = default;
};

enum class Axis { horizontal, vertical };

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// A set of edges, combined with |.
enum class Edge : unsigned {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    // The combined values are the sums of their bits: horizontal is 10, vertical is 5, and all is
    // 15.
    horizontal = 2 | 8,
    vertical = 1 | 4,
    all = 15,
};
// A scoped enum has no bitwise operators of its own, hence the casts. The result may be a value
// without a name, such as top | leading = 3.
constexpr Edge operator|(Edge a, Edge b) {
    return static_cast<Edge>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(Edge set, Edge edge) {
    // True when the two share at least one bit, not only when the whole of edge is in the set: top
    // against vertical gives 1 & 5 = 1, so true, while horizontal against vertical gives 10 & 5 =
    // 0.
    return (static_cast<unsigned>(set) & static_cast<unsigned>(edge)) != 0;
}

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() {
        return {HorizontalAlignment::leading, VerticalAlignment::center};
    }
    static constexpr Alignment trailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::center};
    }
    static constexpr Alignment top() {
        return {HorizontalAlignment::center, VerticalAlignment::top};
    }
    static constexpr Alignment bottom() {
        return {HorizontalAlignment::center, VerticalAlignment::bottom};
    }
    static constexpr Alignment topLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::top};
    }
    static constexpr Alignment topTrailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::top};
    }
    static constexpr Alignment bottomLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::bottom};
    }
    static constexpr Alignment bottomTrailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
    }
    bool operator==(const Alignment&) const = default;
};

// Where a child of `inner` length sits inside `outer` length.
inline double alignedOffset(HorizontalAlignment alignment, double outer, double inner) {
    // With outer 100 and inner 40 the offsets are 0, 30 and 60. A child longer than its parent
    // gives negative ones: outer 40 and inner 100 centre at -30, so it sticks out equally on both
    // sides.
    switch (alignment) {
        case HorizontalAlignment::leading:
            return 0;
        case HorizontalAlignment::center:
            return (outer - inner) / 2;
        case HorizontalAlignment::trailing:
            return outer - inner;
    }
    // Reached only by a value outside the enumerators, which then counts as leading.
    return 0;
}
inline double alignedOffset(VerticalAlignment alignment, double outer, double inner) {
    switch (alignment) {
        case VerticalAlignment::top:
            return 0;
        case VerticalAlignment::center:
            return (outer - inner) / 2;
        case VerticalAlignment::bottom:
            return outer - inner;
    }
    return 0;
}
inline Point alignedOrigin(Alignment alignment, Size outer, Size inner) {
    return {alignedOffset(alignment.horizontal, outer.width, inner.width),
            alignedOffset(alignment.vertical, outer.height, inner.height)};
}

}  // namespace platform::ui
