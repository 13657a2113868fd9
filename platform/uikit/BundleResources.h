#pragma once

#include <filesystem>

namespace platform {

// The app bundle's resources folder: $OSTREL_RESOURCES when set and not empty, else the
// source tree's resources/. Read on every call, so tests can point it elsewhere.
std::filesystem::path bundleResourcesDirectory();

}  // namespace platform
