// The app's data folder names, handed down as the programs do at start-up.
#include <string>

#include "OstrelKit/foundation/BuildConstants.h"
#include "platform/core/DataFolder.h"

namespace {

[[maybe_unused]] const bool kNamed =
    (platform::setDataFolderNames(
         {std::string(ostrel::kDataHomeVariable), std::string(ostrel::kDataFolderName)}),
     true);

}  // namespace
