#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The names by which the platform layer finds what belongs to the app. The app hands them
// down at start-up: the environment variable that names the data folder, and the folder's
// name under $XDG_DATA_HOME (else ~/.local/share) when the variable is unset, which also
// names the installed resources (../share/<folder name>/resources beside the program).
// The other variables configure stand-ins; an empty name leaves its variable unread.
struct AppNames {
    std::string variable;
    std::string folderName;
    // A resources folder to use instead of the installed one.
    std::string resourcesVariable;
    // The folder that plays the cloud container; unset, there is no container.
    std::string ubiquityVariable;
    // Set to anything but "0", plays a device without health data.
    std::string noHealthDataVariable;
};

// Sets the names for the whole process, before anything is stored. Any thread.
void setAppNames(AppNames names);
// The names last set; all empty before the first setAppNames.
AppNames appNames();

// The folder that holds everything the system stores: the named variable, else
// $XDG_DATA_HOME/<folder name> (an absolute XDG_DATA_HOME only), else
// ~/.local/share/<folder name>. Read from the environment on every call. Empty when no
// names were set or no home folder can be found.
std::filesystem::path dataFolder();

}  // namespace platform
