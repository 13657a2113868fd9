#include "platform/core/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr const char* kXdgDataHomeVariable = "XDG_DATA_HOME";

std::mutex& namesMutex() {
    static std::mutex mutex;
    return mutex;
}

DataFolderNames& storedNames() {
    static DataFolderNames names;
    return names;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

void setDataFolderNames(DataFolderNames names) {
    std::lock_guard lock(namesMutex());
    storedNames() = std::move(names);
}

DataFolderNames dataFolderNames() {
    std::lock_guard lock(namesMutex());
    return storedNames();
}

std::filesystem::path dataFolder() {
    const DataFolderNames names = dataFolderNames();
    if (names.variable.empty() || names.folderName.empty()) return {};
    if (auto home = environment(names.variable.c_str())) return *home;
    if (auto xdg = environment(kXdgDataHomeVariable); xdg && xdg->front() == '/') {
        return std::filesystem::path(*xdg) / names.folderName;
    }
    std::optional<std::string> userHome = environment("HOME");
    if (!userHome) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
            userHome = entry->pw_dir;
        }
    }
    if (!userHome) return {};
    return std::filesystem::path(*userHome) / ".local" / "share" / names.folderName;
}

}  // namespace platform
