/*
 * Finds the app's data folder from a process-wide set of names and the environment, trying the
 * app's own variable, then XDG_DATA_HOME, then the user's home. The names are guarded by a mutex
 * and must be set first, or the path comes back empty.
 */
#include "platform/core/DataHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

std::mutex& namesMutex() {
    static std::mutex mutex;
    return mutex;
}

DataHomeNames& storedNames() {
    static DataHomeNames names;
    return names;
}

std::optional<std::string> environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

void setDataHomeNames(DataHomeNames names) {
    std::lock_guard lock(namesMutex());
    storedNames() = std::move(names);
}

DataHomeNames dataHomeNames() {
    std::lock_guard lock(namesMutex());
    return storedNames();
}

std::filesystem::path dataHome() {
    // One copy taken under the lock keeps the variable and folder name from the same call to the
    // setter.
    const DataHomeNames names = dataHomeNames();
    if (names.variable.empty() || names.folderName.empty()) return {};
    if (auto home = environment(names.variable)) return *home;
    // A relative XDG_DATA_HOME is passed over and the home folder is tried instead.
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && xdg->front() == '/')
        return std::filesystem::path(*xdg) / names.folderName;
    std::optional<std::string> userHome = environment("HOME");
    if (!userHome) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            userHome = entry->pw_dir;
    }
    if (!userHome) return {};
    return std::filesystem::path(*userHome) / ".local" / "share" / names.folderName;
}

}  // namespace platform
