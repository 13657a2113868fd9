#pragma once

// The app's data folder names, handed down as the programs do at start-up.
#include <string>

#include "OstrelKit/foundation/BuildConstants.h"
#include "platform/core/DataFolder.h"

namespace bench_support {

[[maybe_unused]] inline const bool kDataFolderNamed =
    (platform::setDataFolderNames(
         {std::string(ostrel::kDataHomeVariable), std::string(ostrel::kDataFolderName)}),
     true);

}  // namespace bench_support
