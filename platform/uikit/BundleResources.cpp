/*
 * Asks the main bundle afresh for its resource path, keeping nothing.
 */
#include "platform/uikit/BundleResources.h"

#include "platform/i18n/Bundle.h"

namespace platform {

std::filesystem::path bundleResourcesDirectory() { return Bundle::main().resourcePath(); }

}  // namespace platform
