#pragma once

#include <pango/pangocairo.h>

#include <memory>

#include "platform/ui/Font.h"

namespace platform::ui {

using FontDescriptionPtr =
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

// The system font at an absolute size in points (one point is one unit of the canvas).
FontDescriptionPtr makeFontDescription(Font::Weight weight, double size);

// This thread's Pango context for measuring: unhinted metrics, unrounded glyph positions,
// so text measures the same at every scale. Owned by the thread.
PangoContext* measuringContext();

// Readies this thread's drawing context (same font map and options) for `cr` and returns it.
PangoContext* drawingContext(cairo_t* cr);

}  // namespace platform::ui
