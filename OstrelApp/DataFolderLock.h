#pragma once

#include <filesystem>

namespace ostrel::app {

// An exclusive advisory lock (flock) on a file in the data folder, held for the object's
// life, so that two mutating commands never interleave. Waits for another holder to let go;
// the kernel lets go when a holder dies. A folder this process may not write in is not
// locked (nothing can be written there to interleave). Throws CommandFailure when the folder
// or the file cannot be made otherwise.
class DataFolderLock {
  public:
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // False for a folder that cannot be written, which was not locked.
    bool isHeld() const { return descriptor_ >= 0; }

  private:
    int descriptor_ = -1;
};

}  // namespace ostrel::app
