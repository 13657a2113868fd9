#include "platform/uikit/BundleResources.h"

#include <cstdlib>

namespace platform {

namespace {
constexpr const char* kResourcesVariable = "OSTREL_RESOURCES";
}

std::filesystem::path bundleResourcesDirectory() {
    const char* fromEnvironment = std::getenv(kResourcesVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    return std::filesystem::path(OSTREL_SOURCE_DIR) / "resources";
}

}  // namespace platform
