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

// Never destroyed: queues may still ask for the names while the process exits.
std::mutex& namesMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

AppNames& storedNames() {
    static auto* names = new AppNames;
    return *names;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

void setAppNames(AppNames names) {
    std::lock_guard lock(namesMutex());
    storedNames() = std::move(names);
}

AppNames appNames() {
    std::lock_guard lock(namesMutex());
    return storedNames();
}

std::filesystem::path dataFolder() {
    const AppNames names = appNames();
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
