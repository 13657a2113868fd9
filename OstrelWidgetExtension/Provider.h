#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "OstrelWidgetExtension/Entry.h"
#include "OstrelWidgetExtension/FastingPeriod.h"
#include "OstrelWidgetExtension/ProviderSharedObjects.h"
#include "OstrelWidgetExtension/State.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/i18n/DateComponentsFormatter.h"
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

    // The field builders; see EntryBuilder.
    State currentState(std::optional<platform::Date> date) const;
    State manualModeState(platform::Date date) const;
    std::string makeStateTitle() const;
    std::string makeProgressTitle(State state) const;
    std::string makeEndTitle(State state) const;
    std::string makeProgress(State state, std::optional<platform::Date> date) const;
    std::string eatingProgress(State state, std::optional<platform::Date> date) const;
    std::string fastingProgress(State state, std::optional<platform::Date> date) const;
    std::string eatingEnd(State state, std::optional<platform::Date> date) const;
    std::string fastingEnd(State state, std::optional<platform::Date> date) const;
    double makePercent(State state, std::optional<platform::Date> date) const;
    std::optional<FastingPeriod> periodForDate(std::optional<platform::Date> date) const;
    std::string hourUnitText(platform::DateComponentsFormatter::UnitsStyle style,
                             std::int64_t hours) const;
    std::string makeWaterGoal() const;
    std::string makeWaterLog(std::optional<platform::Date> date) const;
    std::string makeWaterDonePercentage(std::optional<platform::Date> date) const;
    double makeWaterProgress(std::optional<platform::Date> date) const;
    std::vector<std::string> makeWeightDates() const;
    std::vector<std::string> makeWeightValues() const;
    std::vector<std::optional<CGFloat>> makeWeightLogs() const;
    std::vector<std::optional<CGFloat>> makeEatingParts() const;
    std::vector<std::optional<CGFloat>> makeFastingParts() const;
    static std::pair<double, double> weightRange(const AppGroupWeigth& record);

  private:
    // Runs `body` with an entry builder over the records as stored now.
    template <class Body>
    auto withBuilder(Body body) const;

    SharedObjects shared_;
};

}  // namespace ostrel::widget
