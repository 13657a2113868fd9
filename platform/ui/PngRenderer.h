#pragma once

#include <optional>

#include "platform/core/Data.h"
#include "platform/ui/DisplayList.h"

namespace platform::ui {

struct RenderOptions {
    // Pixels per point.
    double scale = 1;
    // Painted under everything; transparent when left out.
    std::optional<RGBA> background;
};

// The display list drawn with cairo and pango as PNG bytes, ceil(size × scale) pixels.
// Nothing when the canvas or scale is not a finite positive size (at most 16384 pixels a
// side) or cairo fails. Items with values that are not finite are skipped.
std::optional<Data> renderPNG(const DisplayList& list, const RenderOptions& options = {});

}  // namespace platform::ui
