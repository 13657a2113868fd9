#pragma once

// The typed settings: every choice of the user, and the flags and dates the app remembers,
// kept in the app group's defaults so the app, its extensions and the widget share them.
// A setting is a key and a default; it holds no value of its own: every read and write goes
// to Setting::keyValueStore() at the moment of the call, and nothing is cached.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DateRange.h"
#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/settings/HeightUnit.h"
#include "OstrelKit/settings/Plan.h"
#include "OstrelKit/settings/ScheduleType.h"
#include "OstrelKit/settings/SettingOptions.h"
#include "OstrelKit/settings/SettingStorage.h"
#include "OstrelKit/settings/WeightUnit.h"
#include "OstrelKit/settings/WindowType.h"
#include "platform/archive/NSCoding.h"
#include "platform/archive/NSKeyedArchiver.h"
#include "platform/archive/NSKeyedUnarchiver.h"
#include "platform/archive/UnitVolume.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel {

struct Setting {
    Setting() = delete;

    template <setting_detail::PrimitiveSettingValue A>
    class PrimitiveSetting;
    template <setting_detail::PrimitiveSettingValue A>
    requires(!std::same_as<A, std::optional<std::string>>) class PrimitiveSettingOrNil;
    template <class A>
    requires std::derived_from<A, platform::NSCoding> && std::copy_constructible<A>
    class NSCodingSetting;
    template <setting_detail::RawRepresentable A>
    class EnumSetting;
    template <setting_detail::RawRepresentable A>
    class EnumSettingWithNil;

    // The store every setting reads and writes: the app group's suite, opened on first use
    // (the process stops when the suite cannot be made). Safe to read and replace from any
    // thread; a reader holds the store it got for the rest of its call.
    static std::shared_ptr<platform::UserDefaults> keyValueStore();
    static void setKeyValueStore(std::shared_ptr<platform::UserDefaults> store);

    // Forgets the store and the computed defaults (scheduleTime, volumeUnit, firstDayOfWeek),
    // so that a test fixes clock, locale and calendar before their first use. Tests only.
    static void resetForTesting();

    // The registry, in declaration order. Each record is built at its first use.
    static const EnumSettingWithNil<FastingPlan>& activeFastingPlan();
    static const PrimitiveSettingOrNil<platform::Date>& activeFastingPlanStartDate();
    static const PrimitiveSettingOrNil<platform::Date>& activeFastingPlanActivationDate();
    static const PrimitiveSettingOrNil<platform::Date>& lastSkipDayDate();
    static const PrimitiveSetting<std::optional<std::string>>& socialUserId();
    // Hours.
    static const PrimitiveSetting<double>& basicWindowLength();
    static const EnumSetting<BasicWindowScheduleType>& basicWindowScheduleType();
    // Default: today's midnight plus 15 hours of elapsed time, fixed at first use.
    static PrimitiveSetting<platform::Date> scheduleTime();
    static const EnumSetting<ScheduleType::RepeatStrategy>& fastingGoalRepeatStrategy();
    // Seconds.
    static const PrimitiveSetting<double>& fastingGoalTargetDuration();
    static const EnumSetting<PlanControlMode>& planControlMode();
    static const PrimitiveSettingOrNil<platform::Date>& manualControlStartDate();
    static const PrimitiveSettingOrNil<platform::Date>& manualControlEndDate();
    static const PrimitiveSettingOrNil<double>& manualControlWindowDuration();
    static const PrimitiveSettingOrNil<platform::Date>& getReadyStartDate();
    static const EnumSetting<DateRange>& weightGraphDateRange();
    static const PrimitiveSetting<bool>& weightGraphShowingWindows();
    static const EnumSetting<WeightUnit>& weightUnit();
    static const PrimitiveSetting<std::vector<platform::Date>>& hiddenWeights();
    static const PrimitiveSetting<platform::Date>& hideWeightsEarlierThanDate();
    static const EnumSetting<HeightUnit>& heightUnit();
    static const PrimitiveSettingOrNil<platform::Date>& lastWeightLogDate();
    static const EnumSetting<BooleanOption>& weightNotification();
    static const EnumSetting<WindowHistoryDisplayMode>& windowHistoryMode();
    static const PrimitiveSetting<bool>& hasSeenFastingDurationModal();
    static const EnumSetting<BooleanOption>& sendWindowOpenedNotification();
    static const EnumSetting<BooleanOption>& sendWindowClosedNotification();
    static const EnumSetting<BooleanOption>& sendHourBeforeFastingNotification();
    static const EnumSetting<BooleanOption>& sendHourBeforeWindowNotification();
    static const EnumSetting<BooleanOption>& sendHalfOfFastingNotification();
    static const EnumSetting<BooleanOption>& sendFiveHourReminderNotification();
    static const EnumSetting<BooleanOption>& sendTenHourReminderNotification();
    // Default: the current calendar's first weekday, fixed at first use.
    static EnumSetting<DayOfWeek> firstDayOfWeek();
    static const PrimitiveSetting<bool>& userHasUsedSiriExtension();
    static const PrimitiveSetting<bool>& appleWatchIsPaired();
    static const PrimitiveSetting<bool>& watchAppIsInstalled();
    static const PrimitiveSetting<bool>& watchAppHasEverBeenInstalled();
    static const PrimitiveSetting<bool>& watchComplicationEnabled();
    static const PrimitiveSetting<std::vector<platform::Date>>& skipEatingsDates();
    static const PrimitiveSettingOrNil<platform::Date>& firstMealTime();
    static const PrimitiveSettingOrNil<platform::Date>& lastMealTime();
    static const PrimitiveSettingOrNil<std::int64_t>& triedFastContext();
    static const PrimitiveSettingOrNil<std::int64_t>& goalContext();
    static const PrimitiveSettingOrNil<double>& weightGoal();
    static const EnumSetting<WeightUnit>& weightGoalUnit();
    static const PrimitiveSetting<bool>& planStartWithFasting();
    static const PrimitiveSetting<std::int64_t>& rateFPNumberInARow();
    static const PrimitiveSettingOrNil<std::int64_t>& prevFeedback();
    static const PrimitiveSetting<std::int64_t>& congratsScreenShownInARow();
    static const EnumSettingWithNil<Plan>& recommendedPlan();
    // Default: litres where the current locale is metric, else fluid ounces; fixed at first use.
    static NSCodingSetting<platform::UnitVolume> volumeUnit();
    static const PrimitiveSetting<double>& waterGoalCups();
    static const PrimitiveSetting<std::int64_t>& waterPortion();
    static const EnumSetting<BooleanOption>& waterTrackerNotification();
    static const EnumSetting<BooleanOption>& challengesNotification();
    static const PrimitiveSettingOrNil<platform::Date>& lastDayOfChallengeDate();
    static const PrimitiveSettingOrNil<platform::Date>& endOfOnesChallengeDate();
    static const PrimitiveSetting<bool>& orderedChallengesInRecomendation();
    static const PrimitiveSetting<std::int64_t>& lastFPCompleteEventSentValue();

    // flexible, or timed with the stored length. A stored length that no stored window type
    // could hold (not finite, outside 0...20 hours) reads as the default length.
    static WindowType windowType();
    // timed with the stored length, whatever the stored type; a length no stored window
    // type could hold reads as the default length.
    static WindowType timedWindowType();
    // flexible writes only the type (the last timed length stays); timed writes the type,
    // then the length.
    static void updateWindowType(const WindowType& type);

    // Copies the legacy tutorial weight goal and its unit to their current keys, each only
    // while its current key holds nothing, so a goal set since is kept. Never fails.
    static void migrateLegacyOprions316();

    // The legacy keys the migration reads.
    static constexpr const char* kLegacyWeightGoalKey = "Tutorial.weightGoal";
    static constexpr const char* kLegacyWeightGoalUnitKey = "Tutorial.weightGoalUnit";

  private:
    static std::optional<platform::PropertyListValue> storedObject(const std::string& key);
    static void store(const std::optional<platform::PropertyListValue>& value,
                      const std::string& key);
    // Logs a critical issue: the new value of an archived setting was not stored.
    static void reportArchivingFailure(const std::string& key, const std::exception& error);
};

// A value stored as itself. Reads give the default when nothing is stored or the stored
// object does not convert exactly (1 reads as 1.0; 1.5 is no Int; "true" is no Bool).
template <setting_detail::PrimitiveSettingValue A>
class Setting::PrimitiveSetting {
  public:
    PrimitiveSetting(std::string key, A defaultValue)
        : key_(std::move(key)), defaultValue_(std::move(defaultValue)) {}

    const std::string& key() const { return key_; }
    const A& defaultValue() const { return defaultValue_; }

    A value() const {
        if (auto stored = Setting::storedObject(key_)) {
            if (auto converted = setting_detail::convert<A>(*stored)) return std::move(*converted);
        }
        return defaultValue_;
    }

    // Stores the value, or the default when none is given; an absent optional string
    // removes the key.
    void update(std::optional<A> newValue) const {
        Setting::store(setting_detail::storedForm<A>(newValue ? *newValue : defaultValue_), key_);
    }

  private:
    std::string key_;
    A defaultValue_;
};

// As PrimitiveSetting, with a default that may be absent: an update with nothing and no
// default removes the key.
template <setting_detail::PrimitiveSettingValue A>
requires(!std::same_as<A, std::optional<std::string>>) class Setting::PrimitiveSettingOrNil {
  public:
    PrimitiveSettingOrNil(std::string key, std::optional<A> defaultValue)
        : key_(std::move(key)), defaultValue_(std::move(defaultValue)) {}

    const std::string& key() const { return key_; }
    const std::optional<A>& defaultValue() const { return defaultValue_; }

    std::optional<A> value() const {
        if (auto stored = Setting::storedObject(key_)) {
            if (auto converted = setting_detail::convert<A>(*stored)) return converted;
        }
        return defaultValue_;
    }

    void update(std::optional<A> newValue) const {
        const std::optional<A>& toStore = newValue ? newValue : defaultValue_;
        Setting::store(toStore ? setting_detail::storedForm<A>(*toStore) : std::nullopt, key_);
    }

  private:
    std::string key_;
    std::optional<A> defaultValue_;
};

// An object stored as its keyed archive (secure coding required). A stored value that is
// no data, does not unarchive or unarchives to another class reads as the default.
template <class A>
requires std::derived_from<A, platform::NSCoding> && std::copy_constructible<A>
class Setting::NSCodingSetting {
  public:
    NSCodingSetting(std::string key, A defaultValue)
        : key_(std::move(key)), defaultValue_(std::move(defaultValue)) {}

    const std::string& key() const { return key_; }
    const A& defaultValue() const { return defaultValue_; }

    A value() const {
        const auto stored = Setting::storedObject(key_);
        const auto* bytes = stored ? stored->get<platform::Data>() : nullptr;
        if (!bytes) return defaultValue_;
        try {
            if (auto object = std::dynamic_pointer_cast<A>(
                    platform::NSKeyedUnarchiver::unarchiveTopLevelObjectWithData(*bytes))) {
                return *object;
            }
        } catch (const std::exception&) {
        }
        return defaultValue_;
    }

    // Stores the archive of the value, or of the default when none is given. When the
    // object cannot be archived the stored value is kept and a critical issue is logged.
    void update(const std::optional<A>& newValue) const {
        const A& toStore = newValue ? *newValue : defaultValue_;
        platform::Data bytes;
        try {
            bytes = platform::NSKeyedArchiver::archivedData(toStore, true);
        } catch (const std::exception& error) {
            Setting::reportArchivingFailure(key_, error);
            return;
        }
        Setting::store(platform::PropertyListValue(std::move(bytes)), key_);
    }

  private:
    std::string key_;
    A defaultValue_;
};

// An option stored as its raw value: a number for integer raw values, a string for text.
// A stored value that names no case reads as the default.
template <setting_detail::RawRepresentable A>
class Setting::EnumSetting {
  public:
    using RawValue = setting_detail::RawValueArgument<A>;

    EnumSetting(std::string key, A defaultValue)
        : key_(std::move(key)), defaultValue_(std::move(defaultValue)) {}

    const std::string& key() const { return key_; }
    const A& defaultValue() const { return defaultValue_; }

    A value() const {
        if (auto stored = Setting::storedObject(key_)) {
            if (auto found = setting_detail::caseFromStored<A>(*stored)) return std::move(*found);
        }
        return defaultValue_;
    }

    // Stores the raw value of the case, or of the default when none is given.
    void update(const std::optional<A>& newValue) const {
        Setting::store(setting_detail::storedRawValue<A>(newValue ? *newValue : defaultValue_),
                       key_);
    }
    // The case the raw value names; a raw value that names none writes as no value.
    void updateWithRawValue(const std::optional<RawValue>& rawValue) const {
        update(rawValue ? setting_detail::caseFromRawValue<A>(*rawValue) : std::nullopt);
    }

  private:
    std::string key_;
    A defaultValue_;
};

// As EnumSetting, with a default that may be absent: writing no value without a default
// removes the key.
template <setting_detail::RawRepresentable A>
class Setting::EnumSettingWithNil {
  public:
    using RawValue = setting_detail::RawValueArgument<A>;

    EnumSettingWithNil(std::string key, std::optional<A> defaultValue)
        : key_(std::move(key)), defaultValue_(std::move(defaultValue)) {}

    const std::string& key() const { return key_; }
    const std::optional<A>& defaultValue() const { return defaultValue_; }

    std::optional<A> value() const {
        if (auto stored = Setting::storedObject(key_)) {
            if (auto found = setting_detail::caseFromStored<A>(*stored)) return found;
        }
        return defaultValue_;
    }

    void update(const std::optional<A>& newValue) const {
        const std::optional<A>& toStore = newValue ? newValue : defaultValue_;
        Setting::store(
            toStore ? std::optional(setting_detail::storedRawValue<A>(*toStore)) : std::nullopt,
            key_);
    }
    void updateWithRawValue(const std::optional<RawValue>& rawValue) const {
        update(rawValue ? setting_detail::caseFromRawValue<A>(*rawValue) : std::nullopt);
    }

  private:
    std::string key_;
    std::optional<A> defaultValue_;
};

}  // namespace ostrel
