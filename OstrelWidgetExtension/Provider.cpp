#include "OstrelWidgetExtension/Provider.h"

#include "OstrelWidgetExtension/AppGroupSnapshot.h"
#include "OstrelWidgetExtension/EntryBuilder.h"
#include "OstrelWidgetExtension/PeriodRollForward.h"

namespace ostrel::widget {

namespace {

using platform::Date;

constexpr const char* kEatingWindowKey = "widget.eating.window";
constexpr const char* kClosesInKey = "widget.closes.in";
constexpr const char* kFastingStartsAtKey = "widget.fasting.starts.at";

// The sample entry.
constexpr const char* kSampleProgress = "10hr 15m";
constexpr const char* kSampleEnd = "19:30";
constexpr double kSamplePercent = 0.75;
constexpr const char* kSampleWaterGoal = "2L";
constexpr const char* kSampleWaterLog = "0.75L";
constexpr const char* kSampleWaterDonePercentage = "50%";
constexpr double kSampleWaterProgress = 0.5;
const std::vector<std::string> kSampleWeightDates{"1 Sep", "8 Sep", "15 Sep", "22 Sep", "29 Sep"};
const std::vector<std::string> kSampleWeightValues{"65", "60", "55", "50", "45"};
const std::vector<std::optional<CGFloat>> kSampleWeightLogs{0.3, 0.4, 0.5, 0.6, 0.7};
const std::vector<std::optional<CGFloat>> kSampleParts{0.5, 0.5, 0.5, 0.5, 0.5};

// Rolls forward, then builds, over one snapshot.
std::vector<Entry> rollAndBuild(const ProviderSharedObjects& shared, AppGroupSnapshot& snapshot) {
    PeriodRollForward(shared, snapshot).advanceIfNeeded();
    return EntryBuilder(shared, snapshot).makeEntries();
}

}  // namespace

Provider::Provider() : Provider(SharedObjects::process()) {}

Provider::Provider(SharedObjects shared) : shared_(std::move(shared)) {}

Entry Provider::placeholder(const platform::TimelineProviderContext&) const {
    return placeholderEntry();
}

void Provider::getSnapshot(const platform::TimelineProviderContext&,
                           SnapshotCompletion completion) const {
    completion(placeholderEntry());
}

void Provider::getTimeline(const platform::TimelineProviderContext&,
                           TimelineCompletion completion) const {
    const SharedObjects request = shared_.forOneRequest();
    AppGroupSnapshot snapshot(request.suite());
    std::vector<Entry> entries;
    if (const auto& record = snapshot.core(); record && record->periodType)
        entries = rollAndBuild(request, snapshot);
    completion(
        platform::Timeline<Entry>(std::move(entries), platform::TimelineReloadPolicy::atEnd()));
}

Entry Provider::placeholderEntry() const {
    return {
        shared_.now(),
        State::autoModeEating,
        shared_.localizedString(kEatingWindowKey),
        shared_.localizedString(kClosesInKey),
        shared_.localizedString(kFastingStartsAtKey),
        kSampleProgress,
        kSampleEnd,
        kSamplePercent,
        kSampleWaterGoal,
        kSampleWaterLog,
        kSampleWaterDonePercentage,
        kSampleWaterProgress,
        kSampleWeightDates,
        kSampleWeightValues,
        kSampleWeightLogs,
        kSampleParts,
        kSampleParts,
        EntryBuilder::kSampleBodyStatusImageName,
        EntryBuilder::kSampleBodyStatusHours,
        shared_.localizedString(EntryBuilder::kSampleBodyStatusTitleKey),
    };
}

std::optional<AppGroupCore> Provider::loadAppGroupCore() const {
    return AppGroupSnapshot(shared_.suite()).core();
}

std::vector<Entry> Provider::makeEntries() const {
    AppGroupSnapshot snapshot(shared_.suite());
    return rollAndBuild(shared_, snapshot);
}

void Provider::advancePeriodIfNeeded() const {
    AppGroupSnapshot snapshot(shared_.suite());
    PeriodRollForward(shared_, snapshot).advanceIfNeeded();
}

bool Provider::savePeriod(Date start, Date end, std::int64_t type,
                          const platform::Data& expectedBytes) const {
    AppGroupSnapshot snapshot(shared_.suite());
    return PeriodRollForward(shared_, snapshot).savePeriod(start, end, type, expectedBytes);
}

Provider::Fields Provider::fields() const { return Fields(shared_); }

}  // namespace ostrel::widget
