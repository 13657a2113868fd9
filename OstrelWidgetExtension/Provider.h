#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OstrelKit/schedules/Plan.h"
#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupWater.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "OstrelWidgetExtension/Entry.h"
#include "OstrelWidgetExtension/FastingPeriod.h"
#include "OstrelWidgetExtension/State.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateComponentsFormatter.h"
#include "platform/i18n/Locale.h"
#include "platform/widgetkit/TimelineProvider.h"

namespace ostrel::widget {

// The widget's timeline provider. It keeps nothing between requests: every operation reads
// the app group's records anew, and every request runs synchronously on the caller's thread.
// A timeline request writes back at most one rolled-forward period record.
class Provider final : public platform::TimelineProvider<Entry> {
public:
    // The process's shared objects the provider reads, each asked for anew where it is used.
    struct SharedObjects {
        std::function<std::shared_ptr<platform::UserDefaults>()> suite;
        std::function<PlanControlMode()> planControlMode;
        std::function<platform::Date()> now;
        std::function<platform::Calendar()> calendar;
        std::function<platform::Locale()> locale;
        std::function<std::string(const std::string& key)> localizedString;

        // The app group's suite (one connection, kept while $OSTREL_HOME, $XDG_DATA_HOME and
        // $HOME stay put), the setting planControlMode, the process clock, the user's calendar
        // and locale, and the main bundle's strings.
        static SharedObjects process();
    };

    Provider();
    explicit Provider(SharedObjects shared);

    // The sample entry; reads no stored data.
    Entry placeholder(const platform::TimelineProviderContext& context) const override;
    // Calls the completion once, before returning, with the sample entry.
    void getSnapshot(const platform::TimelineProviderContext& context, SnapshotCompletion completion) const override;
    // Calls the completion once, before returning: no entries without a usable period record,
    // else makeEntries(); the policy is always atEnd.
    void getTimeline(const platform::TimelineProviderContext& context, TimelineCompletion completion) const override;

    // Built anew on each call, dated now.
    Entry placeholderEntry() const;

    // The period record under "AppGroupCore": the last record of the newest entry of the
    // stored dictionary; none when absent, empty or undecodable.
    std::optional<AppGroupCore> loadAppGroupCore() const;

    // Rolls an ended automatic period forward, then builds the entries for now and a minute on.
    std::vector<Entry> makeEntries() const;
    // Moves an ended automatic period to the one that contains now and writes it back, unless
    // the app changed the record meanwhile. A rule that cannot move the end (equal times of
    // day, goals summing to zero or less) or a date the calendar cannot form leaves it as stored.
    void advancePeriodIfNeeded() const;
    // Writes the period, with the other fields of the record stored as `expectedBytes`, as the
    // only entry dated now, if the stored bytes are still those. True when written.
    bool savePeriod(platform::Date start, platform::Date end, std::int64_t type,
                    const platform::Data& expectedBytes) const;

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
    std::string hourUnitText(platform::DateComponentsFormatter::UnitsStyle style, std::int64_t hours) const;

    std::string makeWaterGoal() const;
    std::string makeWaterLog(std::optional<platform::Date> date) const;
    std::string makeWaterDonePercentage(std::optional<platform::Date> date) const;
    double makeWaterProgress(std::optional<platform::Date> date) const;
    std::vector<std::string> makeWeightDates() const;
    std::vector<std::string> makeWeightValues() const;
    std::vector<std::optional<CGFloat>> makeWeightLogs() const;
    std::vector<std::optional<CGFloat>> makeEatingParts() const;
    std::vector<std::optional<CGFloat>> makeFastingParts() const;
    // The chart's vertical axis, lower and upper bound; 45 to 65 without weights.
    static std::pair<double, double> weightRange(const AppGroupWeigth& record);

private:
    struct RequestCache;
    // A copy for one request: one connection to the suite, and records whose stored bytes are
    // unchanged since the last read are not decoded again.
    Provider(SharedObjects shared, std::shared_ptr<RequestCache> cache);
    template <class T>
    std::optional<T> readRecord(const std::string& key) const;

    struct StoredCore {
        platform::Data bytes;
        AppGroupCore record;
    };
    std::optional<StoredCore> loadStoredCore(const platform::UserDefaults& suite) const;
    std::optional<AppGroupWater> loadWater() const;
    std::optional<AppGroupWeigth> loadWeight() const;
    std::optional<std::pair<platform::Date, std::int64_t>> advanceByTimesOfDay(const AppGroupCore& record,
                                                                               platform::Date& start) const;
    std::optional<std::pair<platform::Date, std::int64_t>> advanceByGoals(const AppGroupCore& record,
                                                                          platform::Date& start) const;
    bool isWaterFromToday(const AppGroupWater& water, std::optional<platform::Date> date) const;
    std::string durationText(double seconds) const;
    std::string endText(platform::Date end) const;

    SharedObjects shared_;
    std::shared_ptr<RequestCache> cache_;
};

}  // namespace ostrel::widget
