#pragma once

#include "OstrelKit/schedules/LegacyArchiveDecoders.h"

namespace ostrel {

// The class name the window manager carried in older versions' keyed archives (the
// schedules' classes name theirs beside their decoders).
inline constexpr const char* kWindowManagerClassName = "WindowManager";

// Maps every archived name of those classes to the current class in the unarchiver's
// process-wide table, with the current classes' archive decoders. Idempotent; safe from
// any thread.
void registerLegacyArchiveClassNames();

}  // namespace ostrel
