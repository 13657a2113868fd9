#pragma once

#include <filesystem>
#include <string>
#include <system_error>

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

// What the data folder holds is the user's alone, whatever the umask: folders 0700, files 0600.
// Makes the folder and each missing folder above it, each 0700; folders already there are
// left as they are. The system's reason when one cannot be made.
std::error_code makePrivateFolders(const std::filesystem::path& folder);
// Creates the file empty and 0600 when nothing has the name, so that what opens it next
// (SQLite, and the -wal and -shm files it gives the database's mode) keeps it private.
// Leaves whatever has the name alone; the system's reason when it cannot be made.
std::error_code createPrivateFile(const std::filesystem::path& file);

}  // namespace platform
