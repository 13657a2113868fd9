/*
 * Carries out what the commands have in common: the time, the lock, the check for failed writes
 * and JSON output. A command that changes windows locks first, then makes its change, then calls
 * requireStored before it reports success.
 */
#include "OstrelApp/CommandContext.h"

#include <string>

#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/CurrentPlan.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/manager/WindowManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DataFolder.h"

namespace ostrel::app {

platform::Date CommandContext::now() const { return platform::Clock::now(); }

void CommandContext::lockDataFolder() {
    // A repeated call keeps the first lock; a second flock through a new descriptor would wait on
    // this process's own.
    if (lock_) return;
    lock_ = std::make_unique<DataFolderLock>(platform::dataFolder(), [this] {
        err << (std::string(kAppProgramName) + ": waiting for another " +
                std::string(kAppProgramName) + " command to finish with the data folder\n")
            << std::flush;
    });
}

void CommandContext::requireStored() const {
    if (const auto failure = platform::WriteFailures::since(writesFrom_))
        throw CommandFailure(*failure + "; nothing was stored");
}

void CommandContext::lockForWindowChange() {
    lockDataFolder();
    // Comes before the revalidation, which depends on the stored plan.
    CurrentPlan::storeManualIfNone();
    // As the app does on becoming active, before the user can act.
    sharedWindowManager(*this)->revalidateEatingWindowSchedule(now());
}

void CommandContext::printJSON(const nlohmann::ordered_json& record) const {
    out << record.dump(2) << '\n';
}

}  // namespace ostrel::app
