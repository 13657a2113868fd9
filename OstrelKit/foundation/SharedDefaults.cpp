#include "OstrelKit/foundation/SharedDefaults.h"

#include <atomic>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "platform/core/FatalError.h"

namespace ostrel {

std::shared_ptr<platform::UserDefaults> sharedUserDefaults() {
    auto defaults = platform::UserDefaults::sharedSuite(std::string(kAppGroupIdentifier));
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

UnreadableValueBackup backUpUnreadableValue(platform::UserDefaults& defaults,
                                            const std::string& backupKey, int slots,
                                            const platform::PropertyListValue& value) {
    for (int number = 1; number <= slots; ++number) {
        const std::string key = number == 1 ? backupKey : backupKey + "." + std::to_string(number);
        auto existing = defaults.object(key);
        if (existing == value) return {key, false, false};
        if (existing) continue;
        if (defaults.setIfUnchanged(value, key, std::nullopt)) return {key, true, false};
        // Another process may have made the same copy; an empty slot means the write failed.
        existing = defaults.object(key);
        if (existing == value) return {key, false, false};
        if (!existing) return {};
    }
    return {std::nullopt, false, true};
}

namespace shared_defaults_detail {

void logEncodingFailure(const std::string& key, const std::exception& error) {
    LoggingManager::shared()->debugFatalError("Could not encode the value for \"" + key +
                                              "\"; keeping the stored value. " +
                                              legibleDescription(error));
}

}  // namespace shared_defaults_detail

}  // namespace ostrel
