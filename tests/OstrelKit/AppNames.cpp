// The app's names, handed down as the programs do at start-up.
#include <string>

#include "OstrelKit/foundation/PlatformNames.h"
#include "platform/core/DataFolder.h"

namespace {

[[maybe_unused]] const bool kNamed = (platform::setAppNames(ostrel::platformNames()), true);

}  // namespace
