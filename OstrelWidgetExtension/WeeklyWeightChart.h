#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OstrelWidgetExtension/Entry.h"
#include "platform/ui/View.h"

namespace ostrel::widget {

// The weekly chart: the weight scale on the left, the canvas above the week labels.
struct Chart {
    Entry entry;

    platform::ui::View body() const;
};

// Grid lines, the weight line and one bar pair per position. Positions past the end of a
// series draw no bars and no marker.
struct ChartCanvas {
    Entry entry;
    CGFloat lineCount = 5;
    CGFloat barCount = 5;
    CGFloat barWidth = 10;

    platform::ui::View body() const;
};

// One week: the eating bar above the fasting bar (both only when both parts are known), and
// the weight marker at `value` from the top (only when known). Fractions are of the height.
struct ChartDoubleBar {
    CGFloat width = 0;
    std::optional<CGFloat> fasting;
    std::optional<CGFloat> eating;
    std::optional<CGFloat> value;

    platform::ui::View body() const;
};

// The weight line through the weeks that have a weight, gaps skipped. A single week is drawn
// as its one point at the first position.
struct LinePath {
    std::vector<std::optional<CGFloat>> inputs;
    CGFloat barWidth = 0;

    platform::ui::View body() const;
};

// The weight scale, top label first.
struct LeftLabels {
    std::vector<std::string> values;

    platform::ui::View body() const;
};

// The week labels, leftmost first.
struct BottomLabels {
    std::vector<std::string> values;

    platform::ui::View body() const;
};

}  // namespace ostrel::widget
