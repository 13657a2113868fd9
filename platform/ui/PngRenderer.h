#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Data.h"
#include "platform/ui/DisplayList.h"

namespace platform::ui {

struct RenderOptions {
    // Pixels per point.
    double scale = 1;
    // Painted under everything; transparent when left out.
    std::optional<RGBA> background;
};

// Pixels as cairo draws them: rows of 32-bit native-endian ARGB with premultiplied alpha,
// `width` pixels each, with no padding.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The display list drawn with cairo and pango, ceil(size × scale) pixels. Nothing when the
// canvas or scale is not a finite positive size (at most 16384 pixels a side) or cairo
// fails. Items with values that are not finite are skipped.
std::optional<Bitmap> renderBitmap(const DisplayList& list, const RenderOptions& options = {});

// The bitmap as lossless PNG bytes, 8 bits a channel with straight alpha (RGB when every
// pixel is opaque); the same pixels as cairo's own PNG writer gives, compressed for speed
// on up to four threads. Nothing for an empty bitmap.
std::optional<Data> encodePNG(const Bitmap& bitmap);

// renderBitmap, then encodePNG.
std::optional<Data> renderPNG(const DisplayList& list, const RenderOptions& options = {});

}  // namespace platform::ui
