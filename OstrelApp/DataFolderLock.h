#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace ostrel::app {

// An exclusive advisory lock (flock) on a file in the data folder, held for the object's
// life, so that two mutating commands never interleave. Waits for another holder to let go;
// the kernel lets go when a holder dies; `waiting` is called once when the lock is still
// held by another after kPatience. A folder this process may not write in is not locked
// (nothing can be written there to interleave). Throws CommandFailure when the folder or the
// file cannot be made otherwise, and when the lock file is a link (it would make a file
// wherever the link points).
class DataFolderLock {
  public:
    static constexpr auto kPatience = std::chrono::seconds(1);

    explicit DataFolderLock(const std::filesystem::path& folder,
                            const std::function<void()>& waiting = {});
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // False for a folder that cannot be written, which was not locked.
    bool isHeld() const { return descriptor_ >= 0; }

  private:
    int descriptor_ = -1;
};

}  // namespace ostrel::app
