#pragma once

#include <memory>
#include <optional>
#include <string>

#include "OstrelKit/schedules/WindowSchedule.h"
#include "OstrelKit/settings/WindowType.h"

namespace ostrel {

// Every fast lasts a target number of seconds from the end of the window before it, and the
// window after it has a chosen type. Chains fasts and windows forward from the most recent
// window (or the start date) to find the next window; a one-off override changes one fast.
class FastingGoalSchedule : public WindowSchedule {
  public:
    static constexpr const char* kCodingTypeName = "FastingGoalSchedule";
    static constexpr const char* kTargetFastingDurationKey = "targetFastingDuration";
    static constexpr const char* kWindowTypeKey = "windowType";
    static constexpr const char* kMostRecentWindowKey = "mostRecentWindow";
    static constexpr const char* kModeKey = "mode";
    static constexpr const char* kStartDateKey = "startDate";
    static constexpr const char* kExplicitOverrideKey = "explicitOverride";
    static constexpr const char* kArchivingUnsupportedMessage =
        "`FastingGoalSchedule` was added after `NSCoding` support was removed.";
    // The longest fast a schedule may be given: seven days.
    static constexpr double kMaximumFastingDuration = 604800;
    // The most fasts one search walks through; a chain that long (decades of daily fasts)
    // answers no window rather than keep the caller waiting.
    static constexpr int kMaximumSearchPasses = 20000;

    // One fast, or fasts without end.
    class Mode {
      public:
        static constexpr const char* kModeNameKey = "modeName";
        static constexpr const char* kDateKey = "date";
        static constexpr const char* kSingleFastName = "singleFast";
        static constexpr const char* kRepeatingName = "repeating";
        static constexpr const char* kInvalidModeMessage = "Invalid FastingGoalSchedule.Mode value";

        // Windows only after fasts that begin no later than the day of the date.
        static Mode singleFast(platform::Date date) { return Mode(date); }
        static Mode repeating() { return Mode(std::nullopt); }

        bool isRepeating() const { return !date_.has_value(); }
        // The date of singleFast; none when repeating.
        std::optional<platform::Date> singleFastDate() const { return date_; }
        bool operator==(const Mode&) const = default;

        // {"modeName": "singleFast", "date": ...} or {"modeName": "repeating"}.
        void encode(platform::Encoder& encoder) const;
        static Mode decode(platform::Decoder& decoder);

      private:
        explicit Mode(std::optional<platform::Date> date) : date_(date) {}
        std::optional<platform::Date> date_;
    };

    // A one-off change of the fast that starts exactly at fastStartTime.
    struct Override {
        static constexpr const char* kFastStartTimeKey = "fastStartTime";

        platform::Date fastStartTime;
        double targetFastingDuration;
        WindowType windowType;

        bool operator==(const Override&) const = default;
        void encode(platform::Encoder& encoder) const;
        static Override decode(platform::Decoder& decoder);
    };

    // Stores the values unchanged; no most recent window, no override.
    FastingGoalSchedule(Mode mode, double targetFastingDuration, WindowType windowType,
                        platform::Date startDate);

    double targetFastingDuration() const { return targetFastingDuration_; }
    // Ends the process for a value that is not at most seven days (NaN included).
    void setTargetFastingDuration(double seconds);
    const WindowType& windowType() const { return windowType_; }
    void setWindowType(WindowType type) { windowType_ = type; }
    const std::shared_ptr<Window>& mostRecentWindow() const { return mostRecentWindow_; }
    void setMostRecentWindow(std::shared_ptr<Window> window) {
        mostRecentWindow_ = std::move(window);
    }
    const std::optional<Override>& explicitOverride() const { return explicitOverride_; }
    void setExplicitOverride(std::optional<Override> value) { explicitOverride_ = value; }
    const Mode& mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    platform::Date startDate() const { return startDate_; }
    void setStartDate(platform::Date date) { startDate_ = date; }

    // fastingGoal(repeating) or fastingGoal(single).
    ScheduleType type() const override;
    // The first window on or after the moment, chaining fasts forward; null in single-fast
    // mode past its day, when the next fast would start where this one did (a zero-length
    // fast followed by a 0-hour window), or past kMaximumSearchPasses fasts.
    std::shared_ptr<Window> nextEatingWindow(platform::Date onOrAfter) const override;
    using WindowSchedule::nextEatingWindow;
    // Records the user's edit of the coming window as the override and moves the start
    // date, so that the next search reproduces the window (its hours held to 0...20).
    void updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) override;
    // Keeps a copy of the window (or none) as the most recent window.
    void updatePreviousEatingWindow(const std::shared_ptr<Window>& window) override;
    // Moves the start date.
    void didBecomeActive(platform::Date date) override;

    // The override's values for the fast starting exactly at the date, else the schedule's.
    double targetFastingDuration(platform::Date forFastStartingAt) const;
    WindowType windowType(platform::Date forFastStartingAt) const;

    // Equal goal, window type, mode and override, start dates less than 1 s apart; the most
    // recent window is not compared.
    bool isEqual(const WindowSchedule& other) const override;
    // "RepeatingFastingGoalSchedule { targetFastingDuration: 16.0 hours, windowType:
    // timed(hours: 8.0) }".
    std::string description() const override;

    // Every key is written; "mostRecentWindow" and "explicitOverride" as null when absent.
    void encode(platform::Encoder& encoder) const override;
    using WindowSchedule::encode;
    static std::shared_ptr<FastingGoalSchedule> decode(platform::Decoder& decoder);

    // Never archived: both end the process.
    [[noreturn]] static std::shared_ptr<FastingGoalSchedule> decodeLegacyArchive(
        platform::NSCoder& coder);
    [[noreturn]] void encodeWithCoder(platform::NSCoder& coder) const;

  private:
    double targetFastingDuration_;
    WindowType windowType_;
    std::shared_ptr<Window> mostRecentWindow_;
    std::optional<Override> explicitOverride_;
    Mode mode_;
    platform::Date startDate_;
};

}  // namespace ostrel
