#pragma once

#include "OstrelWidgetExtension/Entry.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ostrel::widget {

// The large widget: the eating layout in the eating states, the fasting layout otherwise.
struct LargeWidgetArc {
    Entry entry;

    platform::ui::View body() const;
};

// The rings, the fasting-stage card and the weekly chart, each its own tap area.
struct LargeWidgetArcFasting {
    Entry entry;

    platform::ui::View body() const;
};

// The rings, the separator and the weekly chart; the leaf is dimmed in the dark scheme.
struct LargeWidgetArcEating {
    Entry entry;
    platform::ui::ColorScheme colorScheme = platform::ui::ColorScheme::light;

    platform::ui::View body() const;
};

// The card of the current fasting stage: its picture, hours and title on the tint colour.
struct BodyStatus {
    Entry entry;

    platform::ui::View body() const;
};

}  // namespace ostrel::widget
