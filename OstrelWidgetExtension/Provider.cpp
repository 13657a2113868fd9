/*
 * Answers the host's placeholder, snapshot and timeline requests, and offers the steps behind a
 * timeline as separate calls. A timeline is made by rolling the stored period forward and then
 * building entries from the same AppGroupSnapshot. The single-field methods go through
 * withBuilder, which opens a new snapshot per call and never rolls the period. The only member is
 * shared_, the source of the suite, clock, calendar and texts; the methods are const, yet some
 * write to the suite through it.
 */
#include "OstrelWidgetExtension/Provider.h"

#include "OstrelWidgetExtension/AppGroupSnapshot.h"
#include "OstrelWidgetExtension/EntryBuilder.h"
#include "OstrelWidgetExtension/PeriodRollForward.h"

namespace ostrel::widget {

namespace {

using platform::Date;
using UnitsStyle = platform::DateComponentsFormatter::UnitsStyle;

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
// These vectors are built during static initialization and copied into each sample entry, so
// placeholderEntry must not be called from another file's static initializer.
const std::vector<std::string> kSampleWeightDates{"1 Sep", "8 Sep", "15 Sep", "22 Sep", "29 Sep"};
const std::vector<std::string> kSampleWeightValues{"65", "60", "55", "50", "45"};
const std::vector<std::optional<CGFloat>> kSampleWeightLogs{0.3, 0.4, 0.5, 0.6, 0.7};
// Used for both the eating and the fasting parts of the sample.
const std::vector<std::optional<CGFloat>> kSampleParts{0.5, 0.5, 0.5, 0.5, 0.5};

// Rolls forward, then builds, over one snapshot.
std::vector<Entry> rollAndBuild(const ProviderSharedObjects& shared, AppGroupSnapshot& snapshot) {
    // The order matters: a successful roll puts the new period into the snapshot, and the builder
    // then reads it. Built first, the entries would describe the period that has ended. The roll
    // reports nothing back, so when it declines or fails the entries are built from the record the
    // snapshot then holds.
    PeriodRollForward(shared, snapshot).advanceIfNeeded();
    return EntryBuilder(shared, snapshot).makeEntries();
}

}  // namespace

Provider::Provider() : Provider(SharedObjects::process()) {}

Provider::Provider(SharedObjects shared) : shared_(std::move(shared)) {}

// The return type is deduced, so this definition has to stand above its uses. Plain auto also
// returns by value, which the callers need: the builder and the snapshot are gone once this
// returns, so `body` must not hand back a pointer or view into them.
template <class Body>
auto Provider::withBuilder(Body body) const {
    // Being const, the snapshot cannot be given to PeriodRollForward. A field method called after
    // an automatic period has ended therefore works from the record as stored.
    const AppGroupSnapshot snapshot(shared_.suite());
    return body(EntryBuilder(shared_, snapshot));
}

Entry Provider::placeholder(const platform::TimelineProviderContext&) const {
    return placeholderEntry();
}

void Provider::getSnapshot(const platform::TimelineProviderContext&,
                           SnapshotCompletion completion) const {
    completion(placeholderEntry());
}

void Provider::getTimeline(const platform::TimelineProviderContext&,
                           TimelineCompletion completion) const {
    // Fixes the suite, plan mode, calendar, locale and texts for this request, while now() stays
    // live. The pinned values sit in the copy, so the next request looks them up again.
    const SharedObjects request = shared_.forOneRequest();
    AppGroupSnapshot snapshot(request.suite());
    std::vector<Entry> entries;
    // Without a record or its period type nothing is rolled or built, and the completion still
    // runs, with an empty list. `record` is not used once rollAndBuild starts, since the roll may
    // replace the snapshot's record.
    if (const auto& record = snapshot.core(); record && record->periodType)
        entries = rollAndBuild(request, snapshot);
    // With atEnd the host asks for a new timeline after the last entry's date has passed.
    completion(
        platform::Timeline<Entry>(std::move(entries), platform::TimelineReloadPolicy::atEnd()));
}

Entry Provider::placeholderEntry() const {
    // Values are matched to Entry's members by position. Neighbours such as the three titles share
    // a type, so swapping two of them would still compile. Only the titles are localized; the
    // sample times and amounts are fixed texts.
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
    // The snapshot is a temporary, so the record is returned by value rather than by reference.
    return AppGroupSnapshot(shared_.suite()).core();
}

// Unlike getTimeline, this works on shared_ without pinning it and calls the builder even when
// there is no period record.
std::vector<Entry> Provider::makeEntries() const {
    AppGroupSnapshot snapshot(shared_.suite());
    return rollAndBuild(shared_, snapshot);
}

void Provider::advancePeriodIfNeeded() const {
    AppGroupSnapshot snapshot(shared_.suite());
    PeriodRollForward(shared_, snapshot).advanceIfNeeded();
}

// The new snapshot supplies the suite and takes in the written record; it is not what the stored
// bytes are compared with. That is `expectedBytes`, so pass the bytes the new period was worked
// out from. If the app stored another record after they were read, the result is false and the
// app's record stays.
bool Provider::savePeriod(Date start, Date end, std::int64_t type,
                          const platform::Data& expectedBytes) const {
    AppGroupSnapshot snapshot(shared_.suite());
    return PeriodRollForward(shared_, snapshot).savePeriod(start, end, type, expectedBytes);
}

State Provider::currentState(std::optional<Date> date) const {
    // Capturing by reference is enough here and in the methods below, because withBuilder runs the
    // lambda before it returns.
    return withBuilder([&](const EntryBuilder& builder) { return builder.currentState(date); });
}
State Provider::manualModeState(Date date) const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.manualModeState(date); });
}
std::string Provider::makeStateTitle() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeStateTitle(); });
}
std::string Provider::makeProgressTitle(State state) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.makeProgressTitle(state); });
}
std::string Provider::makeEndTitle(State state) const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeEndTitle(state); });
}
std::string Provider::makeProgress(State state, std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.makeProgress(state, date); });
}
std::string Provider::eatingProgress(State state, std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.eatingProgress(state, date); });
}
std::string Provider::fastingProgress(State state, std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.fastingProgress(state, date); });
}
std::string Provider::eatingEnd(State state, std::optional<Date> date) const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.eatingEnd(state, date); });
}
std::string Provider::fastingEnd(State state, std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.fastingEnd(state, date); });
}
double Provider::makePercent(State state, std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.makePercent(state, date); });
}
std::optional<FastingPeriod> Provider::periodForDate(std::optional<Date> date) const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.periodForDate(date); });
}
std::string Provider::hourUnitText(UnitsStyle style, std::int64_t hours) const {
    // Reads no record.
    const AppGroupSnapshot none(nullptr);
    // The builder's constructor needs a snapshot, so it gets one made without a suite, and the
    // shared suite is not opened for this text.
    return EntryBuilder(shared_, none).hourUnitText(style, hours);
}
// Goal, log, share and progress each read the records separately. If water is logged between two
// of these calls, the log may be older than the share; figures that must agree should come from
// one entry of makeEntries.
std::string Provider::makeWaterGoal() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeWaterGoal(); });
}
std::string Provider::makeWaterLog(std::optional<Date> date) const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeWaterLog(date); });
}
std::string Provider::makeWaterDonePercentage(std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.makeWaterDonePercentage(date); });
}
double Provider::makeWaterProgress(std::optional<Date> date) const {
    return withBuilder(
        [&](const EntryBuilder& builder) { return builder.makeWaterProgress(date); });
}
std::vector<std::string> Provider::makeWeightDates() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeWeightDates(); });
}
std::vector<std::string> Provider::makeWeightValues() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeWeightValues(); });
}
std::vector<std::optional<CGFloat>> Provider::makeWeightLogs() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeWeightLogs(); });
}
std::vector<std::optional<CGFloat>> Provider::makeEatingParts() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeEatingParts(); });
}
std::vector<std::optional<CGFloat>> Provider::makeFastingParts() const {
    return withBuilder([&](const EntryBuilder& builder) { return builder.makeFastingParts(); });
}
// Static because it works on the record passed in and needs neither shared_ nor a snapshot.
std::pair<double, double> Provider::weightRange(const AppGroupWeigth& record) {
    return EntryBuilder::weightRange(record);
}

}  // namespace ostrel::widget
