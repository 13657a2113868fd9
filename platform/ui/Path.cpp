/*
 * Composes rectangles, rounded rectangles and circles from the basic path elements, and checks or
 * shifts a finished path. Shapes are appended, so one path can hold several closed subpaths. The
 * corners rely on the rule that an arc is joined to the current point by a line.
 */
#include "platform/ui/Path.h"

#include <algorithm>
#include <numbers>

namespace platform::ui {

namespace {
bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

void Path::addRect(Rect rect) {
    move({rect.x, rect.y});
    addLine({rect.maxX(), rect.y});
    addLine({rect.maxX(), rect.maxY()});
    addLine({rect.x, rect.maxY()});
    closeSubpath();
}

void Path::addRoundedRect(Rect rect, Size cornerSize) {
    // One radius serves both axes, so corners stay circular: a 100 by 20 rectangle with 30 by 30
    // corners gets radius 10.
    double radius =
        std::min({cornerSize.width, cornerSize.height, rect.width / 2, rect.height / 2});
    // The negated test catches NaN as well as zero and negative radii.
    if (!(radius > 0)) {
        addRect(rect);
        return;
    }
    constexpr double pi = std::numbers::pi;
    // Starts on the top edge just past the top-left corner and runs clockwise on screen. The
    // straight sides are not added: each arc brings the line that leads to it. The last arc ends
    // back at this point.
    move({rect.x + radius, rect.y});
    addArc({rect.maxX() - radius, rect.y + radius}, radius, -pi / 2, 0, false);
    addArc({rect.maxX() - radius, rect.maxY() - radius}, radius, 0, pi / 2, false);
    addArc({rect.x + radius, rect.maxY() - radius}, radius, pi / 2, pi, false);
    addArc({rect.x + radius, rect.y + radius}, radius, pi, 3 * pi / 2, false);
    closeSubpath();
}

void Path::addEllipseInscribedCircle(Rect rect) {
    // The shorter side decides: 100 by 40 gives radius 20 around (50, 20).
    double radius = std::min(rect.width, rect.height) / 2;
    Point center{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // Moves to the arc's start at angle 0 first, or a line would run there from an earlier
    // subpath.
    move({center.x + radius, center.y});
    addArc(center, radius, 0, 2 * std::numbers::pi, false);
    closeSubpath();
}

bool Path::isFinite() const {
    for (const auto& element : elements_) {
        bool ok = std::visit(
            [](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, MoveTo> || std::is_same_v<E, LineTo>) {
                    return finite(e.point);
                } else if constexpr (std::is_same_v<E, Arc>) {
                    return finite(e.center) && std::isfinite(e.radius) && e.radius >= 0 &&
                           std::isfinite(e.startAngle) && std::isfinite(e.endAngle);
                } else {
                    return true;
                }
            },
            element);
        if (!ok) return false;
    }
    // An empty path counts as finite; callers that mind ask isEmpty.
    return true;
}

Path Path::offsetBy(double dx, double dy) const {
    Path moved = *this;
    for (auto& element : moved.elements_) {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, MoveTo> || std::is_same_v<E, LineTo>) {
                    e.point.x += dx;
                    e.point.y += dy;
                } else if constexpr (std::is_same_v<E, Arc>) {
                    // A shift leaves radius and angles alone, and a Close has no coordinates to
                    // move.
                    e.center.x += dx;
                    e.center.y += dy;
                }
            },
            element);
    }
    return moved;
}

}  // namespace platform::ui
