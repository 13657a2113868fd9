#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform::ui {

struct BundleImage {
    std::filesystem::path file;
    Size naturalSize;  // in points: SVG's intrinsic size, or a PNG's pixels
    bool isSVG = false;
};

// The bundle's image of that name: resources/Images/<name>.svg, else <name>.png. Nothing for
// a name that is empty, could leave the folder, or has no readable picture. Thread-safe;
// each file is read once.
std::optional<BundleImage> loadBundleImage(const std::string& name);

}  // namespace platform::ui
