#include "OstrelApp/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "OstrelApp/AppConstants.h"
#include "OstrelApp/CommandErrors.h"
#include "platform/core/DataFolder.h"

namespace ostrel::app {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    if (folder.empty())
        throw CommandFailure("no data folder: neither " + platform::appNames().variable +
                             " nor HOME is set");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw CommandFailure("cannot make the data folder " + folder.string() + ": " +
                             error.message());
    const std::filesystem::path file = folder / std::string(kLockFileName);
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A folder this process may not write in (a read-only copy, a read-only file system)
    // takes no write from it either, so there is nothing to serialise: it is read unlocked,
    // and every write is refused by the stores.
    if (descriptor_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) &&
        ::access(folder.c_str(), W_OK) != 0)
        return;
    if (descriptor_ < 0)
        throw CommandFailure("cannot open " + file.string() + ": " + std::strerror(errno));
    int result;
    do {
        result = ::flock(descriptor_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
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
