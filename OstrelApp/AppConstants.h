#pragma once

#include <string_view>

namespace ostrel::app {

// The file under the data folder that mutating commands hold an advisory lock on.
inline constexpr std::string_view kLockFileName = ".ostrel.lock";

}  // namespace ostrel::app
