#include "platform/core/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

namespace {

constexpr const char* kHomeVariable = "OSTREL_HOME";
constexpr const char* kXdgDataHomeVariable = "XDG_DATA_HOME";
constexpr const char* kDataFolderName = "ostrel";

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

std::filesystem::path dataFolder() {
    if (auto home = environment(kHomeVariable)) return *home;
    if (auto xdg = environment(kXdgDataHomeVariable); xdg && xdg->front() == '/') {
        return std::filesystem::path(*xdg) / kDataFolderName;
    }
    std::optional<std::string> userHome = environment("HOME");
    if (!userHome) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
            userHome = entry->pw_dir;
        }
    }
    if (!userHome) return {};
    return std::filesystem::path(*userHome) / ".local" / "share" / kDataFolderName;
}

}  // namespace platform
