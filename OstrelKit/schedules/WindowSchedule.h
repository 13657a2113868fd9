#pragma once

#include <memory>
#include <string>

#include "OstrelKit/schedules/Window.h"
#include "OstrelKit/settings/ScheduleType.h"
#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel {

// Decides when the user's next eating window is. Schedules are shared, mutable objects held
// by std::shared_ptr and compared by value (isEqual). Used on the caller's thread.
class WindowSchedule {
  public:
    // The extra key written beside a stored schedule, named after the slot's key with this
    // suffix ("schedule" -> "scheduleClass"), holding the class that wrote the record.
    static constexpr const char* kClassKeySuffix = "Class";
    static constexpr const char* kSingleWindowScheduleClass = "SingleWindowSchedule";
    static constexpr const char* kRepeatingWindowScheduleClass = "RepeatingWindowSchedule";
    static constexpr const char* kFastingPlanWindowScheduleClass = "FastingPlanWindowSchedule";
    static constexpr const char* kFastingGoalScheduleClass = "FastingGoalSchedule";
    static constexpr const char* kUnknownScheduleMessage = "Unknown schedule type (";

    virtual ~WindowSchedule() = default;

    virtual ScheduleType type() const = 0;
    // A new window of the schedule starting on or after the moment, or null.
    virtual std::shared_ptr<Window> nextEatingWindow(platform::Date onOrAfter) const = 0;
    // The next window on or after 1 s past the given window's end (or its start when open).
    std::shared_ptr<Window> nextEatingWindow(const Window& after) const;
    // The window the window manager now takes as the upcoming one.
    virtual void updateUpcomingEatingWindow(const std::shared_ptr<Window>& window) = 0;
    // The window that has just ended, or null.
    virtual void updatePreviousEatingWindow(const std::shared_ptr<Window>& window) = 0;
    // The schedule has just been made the active one at the date.
    virtual void didBecomeActive(platform::Date date) = 0;

    // Value equality with another schedule of a compatible class.
    virtual bool isEqual(const WindowSchedule& other) const = 0;
    virtual std::string description() const = 0;
    // The schedule's own keyed record.
    virtual void encode(platform::Encoder& encoder) const = 0;

    // Writes this schedule's own record under the key of its owner's container, and the
    // name of its class under the key plus "Class". Ends the process for a schedule class it
    // does not know. Errors of the container pass through.
    void encode(platform::KeyedEncodingContainer& container, const platform::CodingKey& key) const;
    // Reads a schedule written by encode(container, key): the class named beside it when the
    // name is known, else the first of single, fasting-plan and fasting-goal that decodes.
    // Null when the key is absent or null, or nothing decodes; never throws.
    static std::shared_ptr<WindowSchedule> decodeStored(platform::KeyedDecodingContainer& container,
                                                        const platform::CodingKey& key);
};

// Equality of two optional schedules: both null, or the same family (single, repeating with
// its fasting-plan subclass, fasting goal) and equal by the left one's isEqual.
bool schedulesEqual(const std::shared_ptr<WindowSchedule>& lhs,
                    const std::shared_ptr<WindowSchedule>& rhs);

}  // namespace ostrel
