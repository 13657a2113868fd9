#pragma once

#include <filesystem>

namespace platform {

// The app bundle's resources folder, as Bundle::main() finds it (read on every call).
std::filesystem::path bundleResourcesDirectory();

}  // namespace platform
