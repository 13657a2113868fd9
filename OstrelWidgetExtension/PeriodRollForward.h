#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupSnapshot.h"
#include "OstrelWidgetExtension/ProviderSharedObjects.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace ostrel::widget {

// Moves an ended automatic period on to the one that contains now, alternating eating and
// fasting, and writes it back over the snapshot's period record. Used on one thread, while
// the shared objects and the snapshot it was made with live.
class PeriodRollForward {
  public:
    PeriodRollForward(const ProviderSharedObjects& shared, AppGroupSnapshot& snapshot);

    // Rolls and writes unless the app changed the record since the snapshot read it. A rule
    // that cannot move the end (equal times of day, goals summing to zero or less) or a date
    // the calendar cannot form leaves it as stored. After a write the snapshot holds the new
    // record.
    void advanceIfNeeded();
    // Writes the period, with the other fields of the record stored as `expectedBytes`, as
    // the only entry dated now, if the stored bytes are still those. True when written.
    bool savePeriod(platform::Date start, platform::Date end, std::int64_t type,
                    const platform::Data& expectedBytes);

  private:
    using NextPeriod = std::optional<std::pair<platform::Date, std::int64_t>>;  // end and type
    NextPeriod advanceByTimesOfDay(const AppGroupCore& record, platform::Date& start) const;
    NextPeriod advanceByGoals(const AppGroupCore& record, platform::Date& start) const;

    const ProviderSharedObjects& shared_;
    AppGroupSnapshot& snapshot_;
};

}  // namespace ostrel::widget
