#include "OstrelApp/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "OstrelApp/AppConstants.h"
#include "OstrelApp/CommandErrors.h"
#include "platform/core/DataFolder.h"

namespace ostrel::app {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder,
                               const std::function<void()>& waiting) {
    if (folder.empty())
        throw CommandFailure("no data folder: neither " + platform::appNames().variable +
                             " nor HOME is set");
    if (const std::error_code error = platform::makePrivateFolders(folder))
        throw CommandFailure("cannot make the data folder " + folder.string() + ": " +
                             error.message());
    const std::filesystem::path file = folder / std::string(kLockFileName);
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A folder this process may not write in (a read-only copy, a read-only file system)
    // takes no write from it either, so there is nothing to serialise: it is read unlocked,
    // and every write is refused by the stores.
    if (descriptor_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) &&
        ::access(folder.c_str(), W_OK) != 0)
        return;
    if (descriptor_ < 0) {
        const int reason = errno;
        throw CommandFailure("cannot open " + file.string() + ": " +
                             (reason == ELOOP ? std::string("it is a symbolic link")
                                              : std::string(std::strerror(reason))));
    }
    // Tried without blocking for a while first, so that a wait can be told apart.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int result;
    for (;;) {
        result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
        if (result == 0 || (errno != EWOULDBLOCK && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (waiting) waiting();
            do {
                result = ::flock(descriptor_, LOCK_EX);
            } while (result != 0 && errno == EINTR);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (result != 0) {
        const std::string reason = std::strerror(errno);
        ::close(descriptor_);
        throw CommandFailure("cannot lock " + file.string() + ": " + reason);
    }
}

DataFolderLock::~DataFolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace ostrel::app
