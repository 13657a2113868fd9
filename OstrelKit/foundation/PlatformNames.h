#pragma once

// The app's names as the platform layer takes them at start-up.
#include <string>

#include "OstrelKit/foundation/BuildConstants.h"
#include "platform/core/DataFolder.h"

namespace ostrel {

inline platform::AppNames platformNames() {
    return {std::string(kDataHomeVariable), std::string(kDataFolderName),
            std::string(kResourcesVariable), std::string(kUbiquityVariable),
            std::string(kNoHealthDataVariable)};
}

}  // namespace ostrel
