#pragma once

#include "OstrelWidgetExtension/Entry.h"
#include "platform/ui/View.h"

namespace ostrel::widget {

// The medium widget: the period ring and the water ring side by side, each its own tap area.
struct MediumWidgetArc {
    Entry entry;

    platform::ui::View body() const;
};

// The day's water ring: the goal and the logged amount inside, the share done below.
// Carries no link; the view around it supplies one.
struct WaterArc {
    CGFloat spacing = 0;
    Entry entry;

    platform::ui::View body() const;
};

}  // namespace ostrel::widget
