#pragma once

#include <map>
#include <memory>
#include <string>

#include "OstrelKit/foundation/DayOfWeek.h"
#include "OstrelKit/schedules/WindowSchedule.h"

namespace ostrel {

// A map from weekday to template window. A day without an entry and a day whose entry holds
// no window (null) both have no eating window, but the map tells them apart: look days up
// with find(), never operator[].
using WeekdayTemplates = std::map<DayOfWeek, std::shared_ptr<Window>>;

// Same days, and day by day either no window on both sides or equal windows.
bool weekdayTemplatesEqual(const WeekdayTemplates& lhs, const WeekdayTemplates& rhs);

// A recurring eating window: daily from one template, or on chosen weekdays each with its
// own template; a one-off override replaces the window of its day; nothing is planned
// before the start date.
class RepeatingWindowSchedule : public WindowSchedule {
  public:
    static constexpr const char* kCodingTypeName = "RepeatingWindowSchedule";
    static constexpr const char* kStartDateKey = "startDate";
    static constexpr const char* kExplicitOverrideKey = "explicitOverride";
    static constexpr const char* kWeekdayTemplatesKey = "weekdayTemplates";
    static constexpr const char* kDailyTemplateKey = "dailyTemplate";

    // Daily from one template, or weekly from weekday templates.
    class RepeatStrategy {
      public:
        enum class Kind { daily, weekly };

        static RepeatStrategy daily(std::shared_ptr<Window> templateWindow);
        static RepeatStrategy weekly(WeekdayTemplates weekdayTemplates);

        Kind kind() const { return kind_; }
        // The template of a daily strategy; null for a weekly one.
        const std::shared_ptr<Window>& dailyTemplate() const { return dailyTemplate_; }
        // The map of a weekly strategy; empty for a daily one.
        const WeekdayTemplates& weekdayTemplates() const { return weekdayTemplates_; }

        // Same case and equal templates (window equality).
        bool operator==(const RepeatStrategy& other) const;

      private:
        RepeatStrategy(Kind kind, std::shared_ptr<Window> dailyTemplate,
                       WeekdayTemplates weekdayTemplates)
            : kind_(kind),
              dailyTemplate_(std::move(dailyTemplate)),
              weekdayTemplates_(std::move(weekdayTemplates)) {}

        Kind kind_;
        std::shared_ptr<Window> dailyTemplate_;
        WeekdayTemplates weekdayTemplates_;
    };

    // Daily, holding the template object itself; no override.
    RepeatingWindowSchedule(std::shared_ptr<Window> dailyTemplate, platform::Date startDate);
    // Weekly; each window is copied onto its own weekday of its week; a day given without a
    // window keeps its entry without one. No override.
    RepeatingWindowSchedule(const WeekdayTemplates& weekdayTemplates, platform::Date startDate);

    const RepeatStrategy& repeatStrategy() const { return repeatStrategy_; }
    const std::shared_ptr<Window>& explicitOverride() const { return explicitOverride_; }
    void setExplicitOverride(std::shared_ptr<Window> window) {
        explicitOverride_ = std::move(window);
    }
    platform::Date startDate() const { return startDate_; }
    void setStartDate(platform::Date date) { startDate_ = date; }

    // The weekly map as stored; for a daily strategy a new map of all seven days, each
    // window at the first moment after the template's start on that weekday at the
    // template's time of day, with the template's type.
    WeekdayTemplates weekdayTemplates() const;

    // daily or weekly.
    ScheduleType type() const override;
    // The first window on or after the moment (and the start date): the override on its own
    // day, else the day's template window; null when the schedule holds no window at all.
    std::shared_ptr<Window> nextEatingWindow(platform::Date onOrAfter) const override;
    using WindowSchedule::nextEatingWindow;
    // Takes the window as the override.
    void updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) override;
    void updatePreviousEatingWindow(const std::shared_ptr<Window>& window) override;
    // Moves the start date.
    void didBecomeActive(platform::Date date) override;

    // Another repeating (or fasting-plan) schedule with an equal strategy and override and a
    // start date less than 1 s apart.
    bool isEqual(const WindowSchedule& other) const override;
    std::string description() const override;

    // "startDate", "explicitOverride" when present, then "weekdayTemplates" (an array
    // alternating day names and windows or null) or "dailyTemplate".
    void encode(platform::Encoder& encoder) const override;
    using WindowSchedule::encode;
    static std::shared_ptr<RepeatingWindowSchedule> decode(platform::Decoder& decoder);

    // Reads an old keyed archive; null when the templates are unreadable or a daily
    // archive holds no window. Defined beside the keyed-archive reader.
    static std::shared_ptr<RepeatingWindowSchedule> decodeLegacyArchive(platform::NSCoder& coder);
    // Keyed archiving is no longer written: ends the process.
    [[noreturn]] void encodeWithCoder(platform::NSCoder& coder) const;

  protected:
    RepeatingWindowSchedule(RepeatStrategy strategy, platform::Date startDate,
                            std::shared_ptr<Window> explicitOverride);

    // The fields of a stored record, for the decoders of this class and its subclass.
    struct StoredFields {
        RepeatStrategy strategy;
        platform::Date startDate;
        std::shared_ptr<Window> explicitOverride;
    };
    static StoredFields decodeFields(platform::Decoder& decoder);

  private:
    RepeatStrategy repeatStrategy_;
    std::shared_ptr<Window> explicitOverride_;
    platform::Date startDate_;
};

// The repeating schedule made from a fasting plan: the same in all but its type, and the
// same stored form.
class FastingPlanWindowSchedule : public RepeatingWindowSchedule {
  public:
    static constexpr const char* kCodingTypeName = "FastingPlanWindowSchedule";

    FastingPlanWindowSchedule(std::shared_ptr<Window> dailyTemplate, platform::Date startDate)
        : RepeatingWindowSchedule(std::move(dailyTemplate), startDate) {}
    FastingPlanWindowSchedule(const WeekdayTemplates& weekdayTemplates, platform::Date startDate)
        : RepeatingWindowSchedule(weekdayTemplates, startDate) {}

    // Always fastingPlan.
    ScheduleType type() const override { return ScheduleType::fastingPlan(); }

    // Reads the repeating schedule's record.
    static std::shared_ptr<FastingPlanWindowSchedule> decode(platform::Decoder& decoder);
    // Reads an old keyed archive as the base does. Defined beside the keyed-archive reader.
    static std::shared_ptr<FastingPlanWindowSchedule> decodeLegacyArchive(platform::NSCoder& coder);

  private:
    FastingPlanWindowSchedule(RepeatStrategy strategy, platform::Date startDate,
                              std::shared_ptr<Window> explicitOverride)
        : RepeatingWindowSchedule(std::move(strategy), startDate, std::move(explicitOverride)) {}
};

}  // namespace ostrel
