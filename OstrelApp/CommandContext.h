#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>

#include "OstrelApp/DataFolderLock.h"
#include "platform/core/Date.h"
#include "platform/core/WriteFailures.h"

namespace ostrel::app {

// What every command shares: where its output goes, whether it writes JSON, and the lock on
// the data folder that mutating commands take before touching anything.
class CommandContext {
  public:
    CommandContext(std::ostream& out, std::ostream& err) : out(out), err(err) {}

    std::ostream& out;
    std::ostream& err;
    bool json = false;
    // The keys of the stored records this run has said it could not read.
    std::set<std::string> reportedUnreadable;

    // The time the command runs at: --now when given, else the clock.
    platform::Date now() const;
    // Holds the lock on the data folder until the command ends; waits for another holder.
    void lockDataFolder();
    // lockDataFolder() for a command that may change the windows; on a data folder with no
    // plan stored it first stores manual, as the app's first launch does, then revalidates
    // the shared manager up to now.
    void lockForWindowChange();
    // Whether the command took the lock: it may have changed what the widget shows.
    bool holdsLock() const { return lock_ != nullptr && lock_->isHeld(); }
    // Throws CommandFailure with the reason of the first write to a store that failed since
    // the command began: a change that was not stored is never reported as done.
    void requireStored() const;
    // Writes the record as indented JSON and a newline.
    void printJSON(const nlohmann::ordered_json& record) const;

  private:
    std::unique_ptr<DataFolderLock> lock_;
    platform::WriteFailures::Mark writesFrom_ = platform::WriteFailures::mark();
};

}  // namespace ostrel::app
