#pragma once

#include <filesystem>

namespace platform {

// The folder that holds everything the system stores: $OSTREL_HOME, else
// $XDG_DATA_HOME/ostrel (an absolute XDG_DATA_HOME only), else ~/.local/share/ostrel.
// Read from the environment on every call. Empty when no home folder can be found.
std::filesystem::path dataFolder();

}  // namespace platform
