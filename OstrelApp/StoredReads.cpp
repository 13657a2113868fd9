/*
 * Turns what the window and weight stores recorded about their last read into a failure, a warning
 * or a refusal. Commands that show or change data ask for the shared manager first and then pass
 * its recorded reading to `check`, which throws or warns. `noteCleanRefusal` looks at the same
 * window reading but loads nothing itself, so a reading must exist before it is asked.
 */
#include "OstrelApp/StoredReads.h"

#include <string>

#include "OstrelApp/CommandErrors.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/weight/WeightManager.h"
#include "OstrelKit/weight/WeightManagerUserDefaultsStore.h"
#include "platform/health/HKHealthStore.h"
#include "platform/health/HealthDatabase.h"

namespace ostrel::app {

namespace {

using Kind = StoredRecordReading::Kind;

// `what` names the record for the user ("the stored windows").
void check(CommandContext& context, const std::optional<StoredRecordReading>& reading,
           const std::string& what, const std::string& key) {
    if (!reading) return;
    if (reading->kind == Kind::storeUnreadable)
        throw CommandFailure("cannot read " + what + ": " + reading->detail);
    // `insert(key).second` is false for a key already in the set, so a second check in the same
    // run prints nothing. The kind is tested first, which keeps the keys of records read in full
    // out of the set.
    if (reading->kind != Kind::partlyUnreadable || !context.reportedUnreadable.insert(key).second)
        return;
    context.err << (std::string(kAppProgramName) + ": " + what + " under \"" + key +
                    "\" could not be read and are left out; their bytes are kept under \"" +
                    reading->detail + "\" (the README says how to get them back)\n")
                << std::flush;
}

}  // namespace

std::shared_ptr<WindowManager> sharedWindowManager(CommandContext& context) {
    auto manager = WindowManager::shared();
    check(context, WindowManager::lastStoredStateReading(), "the stored windows",
          WindowManager::kWindowManagerKey);
    return manager;
}

void checkWeightsReadable(CommandContext& context) {
    (void)WeightManager::shared();
    check(context, WeightManagerUserDefaultsStore::lastStoredWeightsReading(), "the stored weights",
          WeightManagerUserDefaultsStore::kWeightsKey);
    // Without health data the health database is not opened, and the check ends here without a
    // failure.
    if (!platform::HKHealthStore::isHealthDataAvailable()) return;
    const platform::HealthDatabase health(platform::HealthDatabase::defaultPath());
    if (health.problem())
        throw CommandFailure("cannot read the health store: " + *health.problem());
}

std::optional<std::string> noteCleanRefusal() {
    const auto reading = WindowManager::lastStoredStateReading();
    // A missing reading refuses here, while `check` lets it pass: removing images needs proof of a
    // full read.
    if (!reading) return "the stored windows were not read";
    switch (reading->kind) {
        case Kind::read:
            return std::nullopt;
        case Kind::nothingStored:
            return "no stored windows were found, so every image would look orphaned";
        case Kind::partlyUnreadable:
            return "the stored windows could not be read in full (their bytes are kept under \"" +
                   reading->detail + "\")";
        case Kind::storeUnreadable:
            return "the stored windows could not be read: " + reading->detail;
    }
    return "the stored windows were not read";
}

}  // namespace ostrel::app
