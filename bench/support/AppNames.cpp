// The app's names, handed down as the programs do at start-up; linked into every
// benchmark so that none can run without them.
#include <string>

#include "OstrelKit/foundation/PlatformNames.h"
#include "platform/core/DataFolder.h"

namespace {

[[maybe_unused]] const bool kDataFolderNamed =
    (platform::setAppNames(ostrel::platformNames()), true);

}  // namespace
