#pragma once

namespace platform::ui {

// A system font: the bundled sans (Inter, DejaVu Sans as fallback) at a size in points.
class Font {
  public:
    enum class Weight { regular, medium, bold };

    static Font system(double size, Weight weight = Weight::regular) { return Font(size, weight); }
    // The default text style: 17 points, regular.
    static Font body() { return Font(17, Weight::regular); }

    double size() const { return size_; }
    Weight weight() const { return weight_; }
    bool operator==(const Font&) const = default;

  private:
    Font(double size, Weight weight) : size_(size), weight_(weight) {}
    double size_;
    Weight weight_;
};

}  // namespace platform::ui
