#pragma once

#include "OstrelWidgetExtension/Entry.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ostrel::widget {

// The small widget: the period ring with the leaf in the corner; a tap anywhere opens the
// status of the current period.
struct SmallWidgetArc {
    Entry entry;

    platform::ui::View body() const;
};

// The period ring with its title, inner caption and value, and the end line below it.
// `spacing` is the least room between the ring and the end line.
struct SmallWidgetArcView {
    CGFloat spacing = 0;
    Entry entry;

    platform::ui::View body() const;
};

// A faint full half ring with the progress stroke over it.
struct ArcProgress {
    platform::ui::Color strokeColor;
    double progress = 0;

    platform::ui::View body() const;
};

// One half ring standing on the bottom edge, filled from the left by `progress`.
struct Arc {
    platform::ui::Color strokeColor;
    double progress = 0;

    static constexpr double kLineWidth = 12;

    platform::ui::View body() const;
    // The angle in radians where the stroke ends: π for no progress, 2π for a full ring.
    // Progress is held to 0...1 and a NaN counts as 0, so the stroke never overruns the
    // ring or sweeps backwards over the texts.
    static double endAngle(double progress);
};

// "eatingColor" in the eating states, "fastingColor" in every other.
platform::ui::Color periodColor(State state);

}  // namespace ostrel::widget
