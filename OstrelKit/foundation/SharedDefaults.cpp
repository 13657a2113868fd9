#include "OstrelKit/foundation/SharedDefaults.h"

#include <atomic>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "platform/core/FatalError.h"

namespace ostrel {

std::shared_ptr<platform::UserDefaults> sharedUserDefaults() {
    auto defaults = platform::UserDefaults::suite(std::string(kAppGroupIdentifier));
    // The suite name is a build constant: no object means a wrongly built program.
    if (!defaults) platform::fatalError("The app group suite name is invalid.");
    if (!defaults->isUsable()) {
        // Reported once per process; every read is then empty and the file stays as it is.
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) {
            LoggingManager::shared()->debugFatalError(
                "The shared defaults at " + defaults->path().string() +
                " cannot be read or created; reading them as empty.");
        }
    }
    return defaults;
}

namespace shared_defaults_detail {

void logEncodingFailure(const std::string& key, const std::exception& error) {
    LoggingManager::shared()->debugFatalError("Could not encode the value for \"" + key +
                                              "\"; keeping the stored value. " +
                                              legibleDescription(error));
}

}  // namespace shared_defaults_detail

}  // namespace ostrel
