#pragma once

namespace ostrel {

// The class names these classes carried in older versions' keyed archives.
inline constexpr const char* kWindowClassName = "Window";
inline constexpr const char* kSingleWindowScheduleClassName = "SingleWindowSchedule";
inline constexpr const char* kRepeatingWindowScheduleClassName = "RepeatingWindowSchedule";

// Registers with the keyed unarchiver how Window, SingleWindowSchedule and
// RepeatingWindowSchedule decode from old keyed archives, under their current class names
// (those registerLegacyArchiveClassNames() maps the archived names to); only the archived
// names reach them, never an archive that spells a current name itself. The fasting-goal
// schedule is never registered: it was never archived, and its archive decoder ends the
// process, which archive bytes must not be able to cause. Idempotent; any thread.
void registerLegacyArchiveDecoders();

}  // namespace ostrel
