/*
 * Supplies the typed settings with their store, their keys and their defaults. An accessor hands
 * out a record that pairs a key with a default, and the record's value() and update() come back
 * here through storedObject() and store(), which fetch the current store under a lock. Records
 * with fixed defaults come from a macro and live until the process ends; the three whose default
 * depends on clock, calendar or locale sit in resettable holders and are returned by copy. The
 * window type helpers join two settings into one value. The migration fills empty current keys
 * from legacy ones, so run it before relying on a migrated goal.
 */
#include "OstrelKit/settings/Settings.h"

#include <mutex>

#include "OstrelKit/foundation/DateHelpers.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/SharedDefaults.h"
#include "platform/core/Clock.h"
#include "platform/i18n/Locale.h"

namespace ostrel {

namespace {

using platform::Date;
using platform::PropertyListValue;

// The stored format shared with the app: every key exactly as the app writes it.
constexpr const char* kActiveFastingPlanKey = "OLOstrelactiveFastingPlan";
// These strings are the only link to values already saved on a device. After a change to one of
// them the old value stays under the old key, and the setting reads as its default.
constexpr const char* kActiveFastingPlanStartDateKey = "OLOstrelActiveFastingPlanStartDate";
constexpr const char* kActiveFastingPlanActivationDateKey =
    "OLOstrelActiveFastingPlanActivationDate";
constexpr const char* kLastSkipDayDateKey = "OLOstrelLastSkipDayDate";
constexpr const char* kSocialUserIdKey = "OLOstrelSocialUserID";
constexpr const char* kBasicWindowLengthKey = "OLWindowLengthSettingPath";
constexpr const char* kBasicWindowScheduleTypeKey = "OLWindowTypeSettingPath";
constexpr const char* kScheduleTimeKey = "OLScheduleTimeSettingDatePath";
constexpr const char* kFastingGoalRepeatStrategyKey = "OLFastingGoalRepeatStrategy";
constexpr const char* kFastingGoalTargetDurationKey = "OLFastingGoalTargetDuration";
constexpr const char* kPlanControlModeKey = "planControlMode";
constexpr const char* kManualControlStartDateKey = "manualControlStartDate";
constexpr const char* kManualControlEndDateKey = "manualControlEndDate";
constexpr const char* kManualControlWindowDurationKey = "manualControlWindowDuration";
constexpr const char* kGetReadyStartDateKey = "getReadyStartDate";
// The string speaks of days, but the record under this key is an EnumSetting of DateRange, so what
// is stored is the raw value of a DateRange.
constexpr const char* kWeightGraphDateRangeKey = "OLWeightGraphDaysInPast";
constexpr const char* kWeightGraphShowingWindowsKey = "OLWeightGraphShowingWindows";
constexpr const char* kWeightUnitKey = "OLWeightUnit";
constexpr const char* kHiddenWeightsKey = "OLHiddenWeights";
constexpr const char* kHideWeightsEarlierThanDateKey = "OLHideWeightsEarlierThanDate";
constexpr const char* kHeightUnitKey = "OLHeightUnit";
constexpr const char* kLastWeightLogDateKey = "lastWeightLogDate";
constexpr const char* kWeightNotificationKey = "weightNotification";
constexpr const char* kWindowHistoryModeKey = "OLWindowHistoryMode";
constexpr const char* kHasSeenFastingDurationModalKey = "OLHasSeenFastingDurationModal";
constexpr const char* kSendWindowOpenedNotificationKey = "OLSendWindowOpenedNotification";
constexpr const char* kSendWindowClosedNotificationKey = "OLSendWindowClosedNotification";
constexpr const char* kSendHourBeforeFastingNotificationKey = "OLSendHourBeforeFastingNotification";
constexpr const char* kSendHourBeforeWindowNotificationKey = "OLSendHourBeforeWindowNotification";
constexpr const char* kSendHalfOfFastingNotificationKey = "OLSendHalfOfFastingNotification";
constexpr const char* kSendFiveHourReminderNotificationKey = "OLSendFiveHourReminderNotification";
constexpr const char* kSendTenHourReminderNotificationKey = "OLSendTenHourReminderNotification";
constexpr const char* kFirstDayOfWeekKey = "OLFirstDayOfWeek";
constexpr const char* kUserHasUsedSiriExtensionKey = "OLUserHasUsedSiriExtension";
constexpr const char* kAppleWatchIsPairedKey = "OLUserHasAppleWatchPaired";
// Differs from the next key by the single word "Ever". Swapping the two would mix up the current
// state and the lasting one without any error, since both hold a bool.
constexpr const char* kWatchAppIsInstalledKey = "OLUserHasUsedAppleWatchApp";
constexpr const char* kWatchAppHasEverBeenInstalledKey = "OLUserHasEverUsedAppleWatchApp";
constexpr const char* kWatchComplicationEnabledKey = "OLUserHasComplicationOnWatchFace";
constexpr const char* kSkipEatingsDatesKey = "OLSkipEatingsDates";
constexpr const char* kFirstMealTimeKey = "Tutorial.firstMealTime";
constexpr const char* kLastMealTimeKey = "Tutorial.lastMealTime";
constexpr const char* kTriedFastContextKey = "Tutorial.triedFastContext";
constexpr const char* kGoalContextKey = "Tutorial.goalContext";
// No dot after "Tutorial", unlike the legacy key "Tutorial.weightGoal". The two are separate
// entries in the store, and migrateLegacyOprions316() copies from the dotted one to this one.
constexpr const char* kWeightGoalKey = "TutorialWeightGoal";
constexpr const char* kWeightGoalUnitKey = "TutorialWeightGoalUnit";
constexpr const char* kPlanStartWithFastingKey = "Recommendations.planStartWithFasting";
constexpr const char* kRateFPNumberInARowKey = "Recommendations.rateFPNumberInARow";
constexpr const char* kPrevFeedbackKey = "Recommendations.prevFeedback";
constexpr const char* kCongratsScreenShownInARowKey = "Recommendations.congratsScreenShownInARow";
constexpr const char* kRecommendedPlanKey = "Recommendations.recommendedPlan";
constexpr const char* kVolumeUnitKey = "water_tracker_volume_unit";
constexpr const char* kWaterGoalCupsKey = "water_tracker_goal_value";
constexpr const char* kWaterPortionKey = "water.tracker.portion";
constexpr const char* kWaterTrackerNotificationKey = "water_tracker_notification";
constexpr const char* kChallengesNotificationKey = "challenges_notification";
constexpr const char* kLastDayOfChallengeDateKey = "last_day_of_challenge_date";
constexpr const char* kEndOfOnesChallengeDateKey = "end_of_once_challenge_date";
constexpr const char* kOrderedChallengesInRecomendationKey =
    "challenges.orderedChallengesInRecomendation";
constexpr const char* kLastFPCompleteEventSentValueKey = "last_fpcomplete_event_sent_value";

// 15 hours after midnight, as elapsed time.
constexpr double kScheduleTimeAfterMidnight = 54000;

// The store pointer and the lock that guards it. Read or assign the pointer only with the mutex
// held; the store it points to is used outside the lock.
struct StoreReference {
    std::mutex mutex;
    std::shared_ptr<platform::UserDefaults> store;
};

// Never destroyed, as every record below: work on queues may still read settings while the
// process exits.
StoreReference& storeReference() {
    // The language runs this initialisation once even when several threads arrive together, so the
    // mutex exists before anyone can lock it.
    static auto& reference = *new StoreReference;
    return reference;
}

// Must hold the reference's lock.
void makeInitialStoreIfNeeded(StoreReference& reference) {
    // Opens the app group's suite only when no store is set, which is the case at first use and
    // again after resetForTesting(). Checking and assigning under one lock keeps two threads from
    // each opening a store.
    if (!reference.store) reference.store = sharedUserDefaults();
}

// A record whose default is computed at its first use and kept until a test resets it.
template <class Record>
class FrozenRecord {
  public:
    // Runs make at most once between resets. It runs with the mutex held, so it must not call
    // get() or reset() on the same record, which would lock the mutex twice. If make throws, the
    // record stays empty and the next call tries again.
    template <class Make>
    Record get(Make make) {
        std::lock_guard lock(mutex_);
        if (!record_) record_.emplace(make());
        // Returns a copy made under the lock. A reference would dangle once reset() destroys the
        // record.
        return *record_;
    }
    // Drops the record, so the next get() computes the default afresh. Copies handed out earlier
    // keep the old default.
    void reset() {
        std::lock_guard lock(mutex_);
        record_.reset();
    }

  private:
    std::mutex mutex_;
    std::optional<Record> record_;
};

// Holder for a default taken from the clock. It cannot use the macro below, whose static records
// have no way to be reset.
FrozenRecord<Setting::PrimitiveSetting<Date>>& scheduleTimeRecord() {
    static auto& record = *new FrozenRecord<Setting::PrimitiveSetting<Date>>;
    return record;
}

FrozenRecord<Setting::NSCodingSetting<platform::UnitVolume>>& volumeUnitRecord() {
    static auto& record = *new FrozenRecord<Setting::NSCodingSetting<platform::UnitVolume>>;
    return record;
}

FrozenRecord<Setting::EnumSetting<DayOfWeek>>& firstDayOfWeekRecord() {
    static auto& record = *new FrozenRecord<Setting::EnumSetting<DayOfWeek>>;
    return record;
}

}  // namespace

// The returned pointer is copied before the lock is released, so the caller shares ownership and
// its store stays alive even if another thread installs a different one right after.
std::shared_ptr<platform::UserDefaults> Setting::keyValueStore() {
    auto& reference = storeReference();
    std::lock_guard lock(reference.mutex);
    makeInitialStoreIfNeeded(reference);
    return reference.store;
}

// Affects settings at their next read or write, because records keep only a key and a default and
// ask for the store on each call. Values are not carried over from the previous store.
void Setting::setKeyValueStore(std::shared_ptr<platform::UserDefaults> store) {
    auto& reference = storeReference();
    std::lock_guard lock(reference.mutex);
    makeInitialStoreIfNeeded(reference);
    // A null store would leave every setting without one: the app group's suite stands in.
    reference.store = store ? std::move(store) : sharedUserDefaults();
}

void Setting::resetForTesting() {
    {
        // The inner block releases the store's lock before the records' locks are taken, so this
        // function never holds two locks at once. Only the pointer is dropped; saved values are
        // not erased here.
        auto& reference = storeReference();
        std::lock_guard lock(reference.mutex);
        reference.store.reset();
    }
    scheduleTimeRecord().reset();
    volumeUnitRecord().reset();
    firstDayOfWeekRecord().reset();
}

// Gives the raw stored object, or nothing when the key is empty. The conversion to the setting's
// type, and the fallback to the default, belong to the record that calls this.
std::optional<PropertyListValue> Setting::storedObject(const std::string& key) {
    return keyValueStore()->object(key);
}

// An absent value is passed on to the store as such; this is how the records with an optional
// default clear their key.
void Setting::store(const std::optional<PropertyListValue>& value, const std::string& key) {
    keyValueStore()->set(value, key);
}

// Called from the catch block of NSCodingSetting::update(), which returns without writing. That
// early return is what keeps the old value in place; this function only logs.
void Setting::reportArchivingFailure(const std::string& key, const std::exception& error) {
    LoggingManager::shared()->debugFatalError("Could not archive the value for \"" + key +
                                              "\"; keeping the stored value. " +
                                              legibleDescription(error));
}

// ---------------------------------------------------------------------------------------
// The registry.

#define OSTREL_SETTING(Kind, Type, name, key, defaultValue)             \
    const Setting::Kind<Type>& Setting::name() {                        \
        static const auto& record = *new Kind<Type>(key, defaultValue); \
        return record;                                                  \
    }

// Each use defines one accessor whose record is built on the first call and never freed, so the
// returned reference stays valid for the whole process. The default is evaluated on that first
// call too. The preprocessor splits arguments at commas, even inside angle brackets, so a type
// such as a map with two parameters needs an alias first.
OSTREL_SETTING(EnumSettingWithNil, FastingPlan, activeFastingPlan, kActiveFastingPlanKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, activeFastingPlanStartDate,
               kActiveFastingPlanStartDateKey, std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, activeFastingPlanActivationDate,
               kActiveFastingPlanActivationDateKey, std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, lastSkipDayDate, kLastSkipDayDateKey, std::nullopt)
OSTREL_SETTING(PrimitiveSetting, std::optional<std::string>, socialUserId, kSocialUserIdKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSetting, double, basicWindowLength, kBasicWindowLengthKey, 5.0)
OSTREL_SETTING(EnumSetting, BasicWindowScheduleType, basicWindowScheduleType,
               kBasicWindowScheduleTypeKey, BasicWindowScheduleType::timed)

Setting::PrimitiveSetting<Date> Setting::scheduleTime() {
    // The default is a full date, not a time of day: a process that first asks on Monday and still
    // runs on Wednesday gets Monday's date. Because the 15 hours are elapsed time, on a day when
    // the clocks skip an hour in the morning the default shows 16:00 instead of 15:00.
    return scheduleTimeRecord().get([] {
        return PrimitiveSetting<Date>(
            kScheduleTimeKey, todayAtMidnight().addingTimeInterval(kScheduleTimeAfterMidnight));
    });
}

// In this group 68400.0 is 19 hours in seconds (19 × 3600), while basicWindowLength above counts
// in hours. Updating a setting that has a fixed default with no value writes that default into the
// store and does not clear the key, so a default changed later would not reach that user.
OSTREL_SETTING(EnumSetting, ScheduleType::RepeatStrategy, fastingGoalRepeatStrategy,
               kFastingGoalRepeatStrategyKey, ScheduleType::RepeatStrategy::single)
OSTREL_SETTING(PrimitiveSetting, double, fastingGoalTargetDuration, kFastingGoalTargetDurationKey,
               68400.0)
OSTREL_SETTING(EnumSetting, PlanControlMode, planControlMode, kPlanControlModeKey,
               PlanControlMode::manual)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, manualControlStartDate, kManualControlStartDateKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, manualControlEndDate, kManualControlEndDateKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, double, manualControlWindowDuration,
               kManualControlWindowDurationKey, std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, getReadyStartDate, kGetReadyStartDateKey, std::nullopt)
OSTREL_SETTING(EnumSetting, DateRange, weightGraphDateRange, kWeightGraphDateRangeKey,
               DateRange(DateRange::Kind::week))
OSTREL_SETTING(PrimitiveSetting, bool, weightGraphShowingWindows, kWeightGraphShowingWindowsKey,
               true)
OSTREL_SETTING(EnumSetting, WeightUnit, weightUnit, kWeightUnitKey, WeightUnit::pounds)
OSTREL_SETTING(PrimitiveSetting, std::vector<Date>, hiddenWeights, kHiddenWeightsKey,
               std::vector<Date>{})
OSTREL_SETTING(PrimitiveSetting, Date, hideWeightsEarlierThanDate, kHideWeightsEarlierThanDateKey,
               Date::distantPast())
OSTREL_SETTING(EnumSetting, HeightUnit, heightUnit, kHeightUnitKey, HeightUnit::feet)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, lastWeightLogDate, kLastWeightLogDateKey, std::nullopt)
OSTREL_SETTING(EnumSetting, BooleanOption, weightNotification, kWeightNotificationKey,
               BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, WindowHistoryDisplayMode, windowHistoryMode, kWindowHistoryModeKey,
               WindowHistoryDisplayMode::windowDuration)
OSTREL_SETTING(PrimitiveSetting, bool, hasSeenFastingDurationModal, kHasSeenFastingDurationModalKey,
               false)
OSTREL_SETTING(EnumSetting, BooleanOption, sendWindowOpenedNotification,
               kSendWindowOpenedNotificationKey, BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, BooleanOption, sendWindowClosedNotification,
               kSendWindowClosedNotificationKey, BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, BooleanOption, sendHourBeforeFastingNotification,
               kSendHourBeforeFastingNotificationKey, BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, BooleanOption, sendHourBeforeWindowNotification,
               kSendHourBeforeWindowNotificationKey, BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, BooleanOption, sendHalfOfFastingNotification,
               kSendHalfOfFastingNotificationKey, BooleanOption::disabled)
OSTREL_SETTING(EnumSetting, BooleanOption, sendFiveHourReminderNotification,
               kSendFiveHourReminderNotificationKey, BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, BooleanOption, sendTenHourReminderNotification,
               kSendTenHourReminderNotificationKey, BooleanOption::enabled)

Setting::EnumSetting<DayOfWeek> Setting::firstDayOfWeek() {
    // Computed once, so a calendar change while the process runs does not move the default. A day
    // the user has stored takes precedence over it.
    return firstDayOfWeekRecord().get([] {
        return EnumSetting<DayOfWeek>(kFirstDayOfWeekKey, DayOfWeek::systemDefaultFirstDayInWeek());
    });
}

// A false default makes an empty key and a stored false read alike. Where callers must tell "not
// set" from a real value, the OrNil kinds return nothing for an empty key, as triedFastContext
// does.
OSTREL_SETTING(PrimitiveSetting, bool, userHasUsedSiriExtension, kUserHasUsedSiriExtensionKey,
               false)
OSTREL_SETTING(PrimitiveSetting, bool, appleWatchIsPaired, kAppleWatchIsPairedKey, false)
OSTREL_SETTING(PrimitiveSetting, bool, watchAppIsInstalled, kWatchAppIsInstalledKey, false)
OSTREL_SETTING(PrimitiveSetting, bool, watchAppHasEverBeenInstalled,
               kWatchAppHasEverBeenInstalledKey, false)
OSTREL_SETTING(PrimitiveSetting, bool, watchComplicationEnabled, kWatchComplicationEnabledKey,
               false)
OSTREL_SETTING(PrimitiveSetting, std::vector<Date>, skipEatingsDates, kSkipEatingsDatesKey,
               std::vector<Date>{})
OSTREL_SETTING(PrimitiveSettingOrNil, Date, firstMealTime, kFirstMealTimeKey, std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, lastMealTime, kLastMealTimeKey, std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, std::int64_t, triedFastContext, kTriedFastContextKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, std::int64_t, goalContext, kGoalContextKey, std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, double, weightGoal, kWeightGoalKey, std::nullopt)
OSTREL_SETTING(EnumSetting, WeightUnit, weightGoalUnit, kWeightGoalUnitKey, WeightUnit::pounds)
OSTREL_SETTING(PrimitiveSetting, bool, planStartWithFasting, kPlanStartWithFastingKey, false)
OSTREL_SETTING(PrimitiveSetting, std::int64_t, rateFPNumberInARow, kRateFPNumberInARowKey, 1)
OSTREL_SETTING(PrimitiveSettingOrNil, std::int64_t, prevFeedback, kPrevFeedbackKey, std::nullopt)
OSTREL_SETTING(PrimitiveSetting, std::int64_t, congratsScreenShownInARow,
               kCongratsScreenShownInARowKey, 1)
OSTREL_SETTING(EnumSettingWithNil, Plan, recommendedPlan, kRecommendedPlanKey, std::nullopt)

Setting::NSCodingSetting<platform::UnitVolume> Setting::volumeUnit() {
    // The locale is consulted only for the default and only at the first call. Once a unit is
    // stored, a later change of locale has no effect on what value() returns.
    return volumeUnitRecord().get([] {
        return NSCodingSetting<platform::UnitVolume>(kVolumeUnitKey,
                                                     platform::Locale::current().usesMetricSystem()
                                                         ? platform::UnitVolume::liters()
                                                         : platform::UnitVolume::fluidOunces());
    });
}

// Defaults such as 0 and -1 here are returned as ordinary numbers: value() gives the same result
// for an empty key as for a stored number equal to the default.
OSTREL_SETTING(PrimitiveSetting, double, waterGoalCups, kWaterGoalCupsKey, 8.0)
OSTREL_SETTING(PrimitiveSetting, std::int64_t, waterPortion, kWaterPortionKey, 0)
OSTREL_SETTING(EnumSetting, BooleanOption, waterTrackerNotification, kWaterTrackerNotificationKey,
               BooleanOption::enabled)
OSTREL_SETTING(EnumSetting, BooleanOption, challengesNotification, kChallengesNotificationKey,
               BooleanOption::enabled)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, lastDayOfChallengeDate, kLastDayOfChallengeDateKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSettingOrNil, Date, endOfOnesChallengeDate, kEndOfOnesChallengeDateKey,
               std::nullopt)
OSTREL_SETTING(PrimitiveSetting, bool, orderedChallengesInRecomendation,
               kOrderedChallengesInRecomendationKey, false)
OSTREL_SETTING(PrimitiveSetting, std::int64_t, lastFPCompleteEventSentValue,
               kLastFPCompleteEventSentValueKey, -1)

#undef OSTREL_SETTING

// ---------------------------------------------------------------------------------------

WindowType Setting::windowType() {
    // A stored type that names no case reads as timed, the default, and so falls through to the
    // length.
    if (basicWindowScheduleType().value() == BasicWindowScheduleType::flexible)
        return WindowType::flexible();
    return timedWindowType();
}

WindowType Setting::timedWindowType() {
    // A length no stored window type could hold would be lost on the next save and load
    // of whatever carries it.
    const WindowType stored = WindowType::timed(basicWindowLength().value());
    // With the default of 5.0, a stored length that fails the check comes back as 5 hours. Only
    // the result is replaced; the stored number stays until the next update.
    return stored.isStorable() ? stored : WindowType::timed(basicWindowLength().defaultValue());
}

void Setting::updateWindowType(const WindowType& type) {
    // Returning here leaves the length key alone. After a timed window of 6 hours is switched to
    // flexible, timedWindowType() still gives 6 hours.
    if (type.isFlexible()) {
        basicWindowScheduleType().update(BasicWindowScheduleType::flexible);
        return;
    }
    basicWindowScheduleType().update(BasicWindowScheduleType::timed);
    // Reading the hours relies on the flexible case having returned above.
    basicWindowLength().update(*type.hours());
}

void Setting::migrateLegacyOprions316() {
    const auto store = keyValueStore();
    // Once the current key holds a value the user has moved on; copying again would undo it.
    if (!store->object(weightGoal().key())) {
        // Looks at the raw object, not at value(), so that any stored object counts as a choice,
        // even one that does not convert to a number. The legacy entry is only read, never
        // removed.
        if (auto legacy = store->object(kLegacyWeightGoalKey)) {
            // A legacy value that is not exactly a double is skipped and the current key stays
            // empty, so a later call will look at it again.
            if (auto goal = platform::exactDouble(*legacy)) {
                store->set(PropertyListValue(*goal), weightGoal().key());
            }
        }
    }
    // Checked apart from the goal, so a goal already set does not keep its unit from being copied.
    // The raw object matters here: value() answers pounds for an empty key and could not show that
    // nothing is stored.
    if (!store->object(weightGoalUnit().key())) {
        if (auto legacy = store->object(kLegacyWeightGoalUnitKey)) {
            if (const auto* text = legacy->get<std::string>()) {
                // An unknown text writes nothing, and the unit then reads as pounds.
                // updateWithRawValue() would store pounds in that case, and the filled key would
                // stop later calls from trying again.
                if (auto unit = WeightUnit::fromRawValue(*text)) weightGoalUnit().update(*unit);
            }
        }
    }
}

}  // namespace ostrel
