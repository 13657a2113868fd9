#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The names by which a program finds its data folder. They belong to the app, which hands
// them down at start-up: the environment variable that names the folder, and the folder's
// name under $XDG_DATA_HOME (else ~/.local/share) when the variable is unset.
struct DataHomeNames {
    std::string variable;
    std::string folderName;
};

// Sets the names for the whole process, before anything is stored. Any thread.
void setDataHomeNames(DataHomeNames names);
// The names last set; both empty before the first setDataHomeNames.
DataHomeNames dataHomeNames();
// The data folder as the environment names it now (read on every call). Empty when no
// names were set, or when neither the variable, $XDG_DATA_HOME nor a home folder gives one.
std::filesystem::path dataHome();

}  // namespace platform
