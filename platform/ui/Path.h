#pragma once

#include <variant>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// A drawing path of straight lines and circular arcs in view coordinates (y down).
class Path {
  public:
    struct MoveTo {
        Point point;
        bool operator==(const MoveTo&) const = default;
    };
    struct LineTo {
        Point point;
        bool operator==(const LineTo&) const = default;
    };
    // Angles in radians from the positive x axis; clockwise false sweeps towards growing
    // angles (on screen, with y down, that turns clockwise). A current point, if any, is
    // joined to the arc's start by a line.
    struct Arc {
        Point center;
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = false;
        bool operator==(const Arc&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    using Element = std::variant<MoveTo, LineTo, Arc, Close>;

    void move(Point to) { elements_.push_back(MoveTo{to}); }
    void addLine(Point to) { elements_.push_back(LineTo{to}); }
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
        elements_.push_back(Arc{center, radius, startAngle, endAngle, clockwise});
    }
    void closeSubpath() { elements_.push_back(Close{}); }

    void addRect(Rect rect);
    // Corners are circular arcs of the given radii, clamped to half the sides.
    void addRoundedRect(Rect rect, Size cornerSize);
    void addEllipseInscribedCircle(Rect rect);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // Every coordinate, radius and angle is finite and every radius is not negative.
    bool isFinite() const;
    Path offsetBy(double dx, double dy) const;
    bool operator==(const Path&) const = default;

  private:
    std::vector<Element> elements_;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    StrokeStyle(double lineWidth = 1, LineCap lineCap = LineCap::butt,
                LineJoin lineJoin = LineJoin::miter, double miterLimit = 10,
                std::vector<double> dash = {}, double dashPhase = 0)
        : lineWidth(lineWidth),
          lineCap(lineCap),
          lineJoin(lineJoin),
          miterLimit(miterLimit),
          dash(std::move(dash)),
          dashPhase(dashPhase) {}

    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;
    bool operator==(const StrokeStyle&) const = default;
};

}  // namespace platform::ui
