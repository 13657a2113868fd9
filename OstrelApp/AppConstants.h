#pragma once

#include <string_view>

namespace ostrel::app {

// The program's own name, in its usage and the first word of every error line.
inline constexpr std::string_view kProgramName = "ostrel";
// The file under the data folder that mutating commands hold an advisory lock on.
inline constexpr std::string_view kLockFileName = ".ostrel.lock";

}  // namespace ostrel::app
