#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The names by which a program finds its data folder. They belong to the app, which hands
// them down at start-up: the environment variable that names the folder, and the folder's
// name under $XDG_DATA_HOME (else ~/.local/share) when the variable is unset.
struct DataFolderNames {
    std::string variable;
    std::string folderName;
};

// Sets the names for the whole process, before anything is stored. Any thread.
void setDataFolderNames(DataFolderNames names);
// The names last set; both empty before the first setDataFolderNames.
DataFolderNames dataFolderNames();

// The folder that holds everything the system stores: the named variable, else
// $XDG_DATA_HOME/<folder name> (an absolute XDG_DATA_HOME only), else
// ~/.local/share/<folder name>. Read from the environment on every call. Empty when no
// names were set or no home folder can be found.
std::filesystem::path dataFolder();

}  // namespace platform
