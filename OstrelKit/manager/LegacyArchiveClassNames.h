#pragma once

namespace ostrel {

// The class names this framework's classes carried in older versions' keyed archives.
inline constexpr const char* kWindowManagerClassName = "WindowManager";
inline constexpr const char* kWindowClassName = "Window";
inline constexpr const char* kSingleWindowScheduleClassName = "SingleWindowSchedule";
inline constexpr const char* kRepeatingWindowScheduleClassName = "RepeatingWindowSchedule";

// Maps every archived name of those classes to the current class in the unarchiver's
// process-wide table, with the current classes' archive decoders. Idempotent; safe from
// any thread.
void registerLegacyArchiveClassNames();

}  // namespace ostrel
