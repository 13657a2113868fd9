#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupSnapshot.h"
#include "OstrelWidgetExtension/Entry.h"
#include "OstrelWidgetExtension/EntryBuilder.h"
#include "OstrelWidgetExtension/ProviderSharedObjects.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/widgetkit/TimelineProvider.h"

namespace ostrel::widget {

// The widget's timeline provider. It keeps nothing between requests. A timeline request reads
// the app group's records once, together (AppGroupSnapshot), rolls an ended period forward
// (PeriodRollForward) and builds its entries from what it read and wrote (EntryBuilder).
// Every other operation reads the records anew. Everything runs synchronously on the
// caller's thread; a timeline request writes back at most one rolled-forward period record.
class Provider final : public platform::TimelineProvider<Entry> {
  public:
    using SharedObjects = ProviderSharedObjects;

    Provider();
    explicit Provider(SharedObjects shared);

    // The sample entry; reads no stored data.
    Entry placeholder(const platform::TimelineProviderContext& context) const override;
    // Calls the completion once, before returning, with the sample entry.
    void getSnapshot(const platform::TimelineProviderContext& context,
                     SnapshotCompletion completion) const override;
    // Calls the completion once, before returning: no entries without a usable period record,
    // else makeEntries(); the policy is always atEnd. A stored record that does not decode is
    // reported on standard error, once in the process (see AppGroupSnapshot).
    void getTimeline(const platform::TimelineProviderContext& context,
                     TimelineCompletion completion) const override;

    // Built anew on each call, dated now.
    Entry placeholderEntry() const;

    // The period record under "AppGroupCore": the last record of the newest entry of the
    // stored dictionary; none when absent, empty or undecodable.
    std::optional<AppGroupCore> loadAppGroupCore() const;

    // Rolls an ended automatic period forward, then builds the entries for now and a minute on.
    std::vector<Entry> makeEntries() const;
    // See PeriodRollForward.
    void advancePeriodIfNeeded() const;
    bool savePeriod(platform::Date start, platform::Date end, std::int64_t type,
                    const platform::Data& expectedBytes) const;

    // The entry field builders (see EntryBuilder) over the records as stored now: each call
    // reads them anew. Lives while this provider does.
    class Fields;
    Fields fields() const;

  private:
    SharedObjects shared_;
};

namespace detail {
// Holds the snapshot so that it is made before the builder that refers to it.
struct SnapshotHolder {
    AppGroupSnapshot snapshot;
};
}  // namespace detail

class Provider::Fields : private detail::SnapshotHolder, public EntryBuilder {
  public:
    explicit Fields(const ProviderSharedObjects& shared)
        : SnapshotHolder{AppGroupSnapshot(shared.suite())}, EntryBuilder(shared, snapshot) {}
    // The builder refers to its own snapshot.
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;
};

}  // namespace ostrel::widget
