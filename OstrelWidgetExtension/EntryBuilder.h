#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelWidgetExtension/AppGroupSnapshot.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "OstrelWidgetExtension/Entry.h"
#include "OstrelWidgetExtension/FastingPeriod.h"
#include "OstrelWidgetExtension/ProviderSharedObjects.h"
#include "OstrelWidgetExtension/State.h"
#include "platform/core/Date.h"
#include "platform/i18n/DateComponentsFormatter.h"

namespace ostrel::widget {

// Fills the fields of timeline entries from one snapshot of the app group's records. It
// writes nothing: the roll-forward has run before. Used on one thread, while the shared
// objects and the snapshot it was made with live.
class EntryBuilder {
  public:
    // The number of weeks the weight chart has places for.
    static constexpr std::size_t kChartWeeks = 5;
    // The sample entry's body status, also shown where no fasting stage applies.
    static constexpr const char* kSampleBodyStatusImageName = "7296hours";
    static constexpr const char* kSampleBodyStatusHours = "72-96 hr";
    static constexpr const char* kSampleBodyStatusTitleKey = "fasting.timeline.period.10.title";

    EntryBuilder(const ProviderSharedObjects& shared, const AppGroupSnapshot& snapshot);

    // The entries for now and a minute on.
    std::vector<Entry> makeEntries() const;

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
    // The share of the period ring to fill, unclamped while the period runs; 1 at or past the
    // end of a period whose end equals its start; never NaN or infinite.
    double makePercent(State state, std::optional<platform::Date> date) const;

    // The fasting stage the date has reached in a stored fast (type 0); none otherwise.
    std::optional<FastingPeriod> periodForDate(std::optional<platform::Date> date) const;
    // The unit label of `hours` hours in the style and the current locale ("hr"); empty when
    // the style has none.
    std::string hourUnitText(platform::DateComponentsFormatter::UnitsStyle style,
                             std::int64_t hours) const;

    std::string makeWaterGoal() const;
    std::string makeWaterLog(std::optional<platform::Date> date) const;
    std::string makeWaterDonePercentage(std::optional<platform::Date> date) const;
    double makeWaterProgress(std::optional<platform::Date> date) const;

    // The weight fields have one element per place of the chart, oldest week first: the
    // record's five most recent weeks, and before them, where it has fewer, weeks without
    // label or values. A weight no body has (not finite, outside 0 to 1,000) is absent.
    // All are empty without a weight record.
    std::vector<std::string> makeWeightDates() const;
    std::vector<std::string> makeWeightValues() const;
    std::vector<std::optional<CGFloat>> makeWeightLogs() const;
    std::vector<std::optional<CGFloat>> makeEatingParts() const;
    std::vector<std::optional<CGFloat>> makeFastingParts() const;
    // The chart's vertical axis, lower and upper bound, from the record's plausible weights;
    // 45 to 65 without any.
    static std::pair<double, double> weightRange(const AppGroupWeigth& record);

    // The weeks the chart shows, in stored order (most recent first): always five.
    static AppGroupWeigth chartWeeks(const AppGroupWeigth& record);

  private:
    bool isWaterFromToday(const AppGroupWater& water, std::optional<platform::Date> date) const;
    // The weight record reduced to the chart's weeks; none without a record.
    const std::optional<AppGroupWeigth>& chart() const;
    std::string durationText(double seconds) const;
    std::string endText(platform::Date end) const;

    const ProviderSharedObjects& shared_;
    const AppGroupSnapshot& snapshot_;
    mutable std::optional<std::optional<AppGroupWeigth>> chart_;
    // Each entry asks three times whether the water record is from its day, and both
    // entries show the same end: the calendar and the formatter are asked once.
    mutable std::optional<std::pair<platform::Date, bool>> waterDay_;
    mutable std::optional<std::pair<platform::Date, std::string>> endText_;
};

}  // namespace ostrel::widget
