#pragma once

#include <optional>
#include <string>

#include "platform/ui/DisplayList.h"

namespace platform::ui {

struct SvgOptions {
    // Painted under everything; transparent when left out.
    std::optional<RGBA> background;
};

// The display list as a standalone SVG document: every link is an <a href> around what it
// covers (the widget URL around the whole canvas), pictures are embedded, texts are <text>
// lines. Items with values that are not finite are left out.
std::string writeSVG(const DisplayList& list, const SvgOptions& options = {});

}  // namespace platform::ui
