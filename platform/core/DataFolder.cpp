/*
 * Works out where the app's data lives and creates folders and files there that only the owner can
 * use. The names sit in one process-wide record behind a mutex; dataFolder() takes a copy of them
 * and then reads the environment without holding the lock. The two creating functions use no
 * shared state and report failures as error codes.
 */
#include "platform/core/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr const char* kXdgDataHomeVariable = "XDG_DATA_HOME";
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// Never destroyed: queues may still ask for the names while the process exits.
std::mutex& namesMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

AppNames& storedNames() {
    static auto* names = new AppNames;
    return *names;
}

// A variable set to the empty string counts as unset, so the value returned has at least one
// character and callers may use front() on it.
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
    // The app's own variable is used exactly as given: the folder name is not appended, and a
    // relative path is accepted.
    if (auto home = environment(names.variable.c_str())) return *home;
    if (auto xdg = environment(kXdgDataHomeVariable); xdg && xdg->front() == '/') {
        return std::filesystem::path(*xdg) / names.folderName;
    }
    std::optional<std::string> userHome = environment("HOME");
    if (!userHome) {
        // Without HOME, the user database entry for the real user id supplies the home folder.
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
            userHome = entry->pw_dir;
        }
    }
    if (!userHome) return {};
    return std::filesystem::path(*userHome) / ".local" / "share" / names.folderName;
}

std::error_code makePrivateFolders(const std::filesystem::path& folder) {
    // Ends the recursion for a relative path: "a/b" leads to "a", whose parent is empty.
    if (folder.empty()) return {};
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return {};
    const std::filesystem::path parent = folder.parent_path();
    // The root is its own parent, so without this test the recursion would not end there.
    if (parent != folder)
        if (const std::error_code above = makePrivateFolders(parent)) return above;
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) {
        // Another process may have made it meanwhile.
        const int reason = errno;
        // The reason was saved first because is_directory makes system calls that may overwrite
        // errno.
        if (reason == EEXIST && std::filesystem::is_directory(folder, error)) return {};
        // Something that is not a folder has the name.
        if (reason == EEXIST) return {ENOTDIR, std::generic_category()};
        return {reason, std::generic_category()};
    }
    // The umask may have taken bits the owner needs.
    if (::chmod(folder.c_str(), kPrivateFolderMode) != 0) return {errno, std::generic_category()};
    return {};
}

std::error_code createPrivateFile(const std::filesystem::path& file) {
    // O_EXCL makes the check and the creation one step, so an existing file is neither opened nor
    // has its mode changed.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kPrivateFileMode);
    if (fd < 0)
        return errno == EEXIST ? std::error_code()
                               : std::error_code(errno, std::generic_category());
    std::error_code error;
    // Goes through the descriptor, so the mode lands on the file just created even if its name has
    // since been moved.
    if (::fchmod(fd, kPrivateFileMode) != 0) error = {errno, std::generic_category()};
    ::close(fd);
    return error;
}

}  // namespace platform
