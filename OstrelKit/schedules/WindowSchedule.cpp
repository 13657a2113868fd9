/*
 * Stores and restores schedules of different classes through their common base, and compares them.
 * encode() writes the schedule's record under the slot's key and its class name under a second
 * key. decodeStored() reads that name first to choose the class, and tries several classes in turn
 * when it finds no name it knows. schedulesEqual() checks the class family before it calls
 * isEqual(), so schedules of different families are unequal without being compared.
 */
#include "OstrelKit/schedules/WindowSchedule.h"

#include <optional>
#include <string>

#include "OstrelKit/schedules/FastingGoalSchedule.h"
#include "OstrelKit/schedules/RepeatingWindowSchedule.h"
#include "OstrelKit/schedules/SingleWindowSchedule.h"
#include "platform/core/Error.h"
#include "platform/core/FatalError.h"

namespace ostrel {

namespace {

constexpr double kNextWindowDelay = 1;

platform::CodingKey classKey(const platform::CodingKey& key) {
    return platform::CodingKey(key.stringValue + WindowSchedule::kClassKeySuffix);
}

template <class Schedule>
std::shared_ptr<WindowSchedule> tryDecode(platform::KeyedDecodingContainer& container,
                                          const platform::CodingKey& key) {
    // A decoding error becomes null, which lets decodeStored() go on to the next kind.
    try {
        return container.decode<std::shared_ptr<Schedule>>(key);
    } catch (const platform::Error&) {
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<Window> WindowSchedule::nextEatingWindow(const Window& after) const {
    // With the end at 16:00:00 the search begins at 16:00:01. For an open window the added second
    // keeps its own start out of the search, which would otherwise match as "on or after".
    const platform::Date from = after.endDate().value_or(after.startDate());
    return nextEatingWindow(from.addingTimeInterval(kNextWindowDelay));
}

void WindowSchedule::encode(platform::KeyedEncodingContainer& container,
                            const platform::CodingKey& key) const {
    // Subclasses first: a fasting-plan schedule is also a repeating one.
    if (const auto* single = dynamic_cast<const SingleWindowSchedule*>(this)) {
        container.encode(*single, key);
        container.encode(kSingleWindowScheduleClass, classKey(key));
    } else if (const auto* plan = dynamic_cast<const FastingPlanWindowSchedule*>(this)) {
        // The record is handed over as the base class, but the name written next is the
        // subclass's, so decodeStored() asks for the subclass again.
        container.encode(static_cast<const RepeatingWindowSchedule&>(*plan), key);
        container.encode(kFastingPlanWindowScheduleClass, classKey(key));
    } else if (const auto* repeating = dynamic_cast<const RepeatingWindowSchedule*>(this)) {
        container.encode(*repeating, key);
        container.encode(kRepeatingWindowScheduleClass, classKey(key));
    } else if (const auto* goal = dynamic_cast<const FastingGoalSchedule*>(this)) {
        container.encode(*goal, key);
        container.encode(kFastingGoalScheduleClass, classKey(key));
    } else {
        // Reached before anything is written. A new schedule class needs a branch here and its
        // name in decodeStored(), and schedulesEqual() calls it unequal, even to itself, until its
        // family is added there.
        platform::fatalError(kUnknownScheduleMessage + description() + ")");
    }
}

std::shared_ptr<WindowSchedule> WindowSchedule::decodeStored(
    platform::KeyedDecodingContainer& container, const platform::CodingKey& key) {
    try {
        if (!container.contains(key) || container.decodeNil(key)) return nullptr;
    } catch (const platform::Error&) {
        return nullptr;
    }
    std::optional<std::string> className;
    try {
        className = container.decodeIfPresent<std::string>(classKey(key));
    } catch (const platform::Error&) {
        className.reset();  // an unreadable name is no name: fall back to trying each kind
    }
    // A known name is final: if its record does not decode, the result is null and no other kind
    // is tried. A missing name equals none of the constants and falls through to the attempts
    // below.
    if (className == kSingleWindowScheduleClass)
        return tryDecode<SingleWindowSchedule>(container, key);
    if (className == kRepeatingWindowScheduleClass)
        return tryDecode<RepeatingWindowSchedule>(container, key);
    if (className == kFastingPlanWindowScheduleClass)
        return tryDecode<FastingPlanWindowSchedule>(container, key);
    if (className == kFastingGoalScheduleClass)
        return tryDecode<FastingGoalSchedule>(container, key);
    // Records written without the name: the kinds in their historical order.
    if (auto schedule = tryDecode<SingleWindowSchedule>(container, key)) return schedule;
    // The first success wins, so a record that several kinds could read comes back as the earliest
    // of them.
    if (auto schedule = tryDecode<FastingPlanWindowSchedule>(container, key)) return schedule;
    return tryDecode<FastingGoalSchedule>(container, key);
}

bool schedulesEqual(const std::shared_ptr<WindowSchedule>& lhs,
                    const std::shared_ptr<WindowSchedule>& rhs) {
    if (!lhs || !rhs) return !lhs && !rhs;
    if (dynamic_cast<const SingleWindowSchedule*>(lhs.get()) &&
        dynamic_cast<const SingleWindowSchedule*>(rhs.get())) {
        return lhs->isEqual(*rhs);
    }
    // A fasting-plan schedule passes this cast too, so it can be compared with a plain repeating
    // one.
    if (dynamic_cast<const RepeatingWindowSchedule*>(lhs.get()) &&
        dynamic_cast<const RepeatingWindowSchedule*>(rhs.get())) {
        return lhs->isEqual(*rhs);
    }
    if (dynamic_cast<const FastingGoalSchedule*>(lhs.get()) &&
        dynamic_cast<const FastingGoalSchedule*>(rhs.get())) {
        return lhs->isEqual(*rhs);
    }
    return false;
}

}  // namespace ostrel
