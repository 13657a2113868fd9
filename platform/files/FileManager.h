#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Error.h"
#include "platform/core/URL.h"

namespace platform {

enum class SearchPathDirectory { documentDirectory };
enum class SearchPathDomainMask { userDomainMask };

// A failed file operation: the platform's error domain and code, with the path and the
// system's reason in its description.
class FileError : public NSError {
  public:
    static constexpr const char* kDomain = "NSCocoaErrorDomain";
    // The codes callers tell apart.
    static constexpr std::int64_t kNoSuchFile = 4;
    static constexpr std::int64_t kReadUnknown = 256;
    static constexpr std::int64_t kWriteUnknown = 512;
    static constexpr std::int64_t kFileExists = 516;
    static constexpr std::int64_t kUbiquityUnavailable = 4353;

    FileError(std::int64_t code, const std::filesystem::path& path, const std::string& reason);
};

// Files of the data folder: the documents folder (Documents in it) and the ubiquity
// container, the folder named by the app's ubiquity variable (one the user syncs with a tool
// of their choice); without it there is no container. Every write leaves the old file or the
// new one, never a part. Safe from any thread; the file system arbitrates races.
class FileManager {
  public:
    static constexpr const char* kDocumentsFolderName = "Documents";

    static FileManager& defaultManager();

    // The documents folder, made when missing, as the only entry; empty when there is no
    // data folder or it cannot be made.
    std::vector<URL> urls(SearchPathDirectory directory, SearchPathDomainMask domain) const;
    // The container (one per user here, whatever the identifier): none when
    // the ubiquity variable is unset, empty, relative, or not a folder.
    std::optional<URL> urlForUbiquityContainerIdentifier(
        const std::optional<std::string>& identifier) const;

    // Copies a regular file (a symbolic link is not followed). Throws FileError (kFileExists)
    // when the destination exists and (kNoSuchFile) when the source is missing; the
    // destination appears whole or not at all.
    void copyItem(const URL& source, const URL& destination) const;
    // Removes a file or a folder with its contents. Throws FileError (kNoSuchFile) when
    // nothing is there.
    void removeItem(const URL& url) const;
    // With true, moves the file into the container at the destination (which must lie in
    // it); with false, moves it out of the container. A rename, or across file systems a
    // copy, sync and rename, then the source removed. Throws FileError: kFileExists when
    // the destination exists, kUbiquityUnavailable without a container or for a
    // destination outside it, kNoSuchFile for a missing source, kWriteUnknown for a source
    // that is not a regular file.
    void setUbiquitous(bool flag, const URL& item, const URL& destination) const;
    // Asks for a download of a container file to this device (see UbiquityStore). Throws
    // what the store throws.
    void startDownloadingUbiquitousItem(const URL& url) const;

    // The names of a folder's direct entries, sorted. Throws FileError when it cannot be read.
    std::vector<std::string> contentsOfDirectory(const std::filesystem::path& path) const;
    bool fileExists(const std::filesystem::path& path) const;

    // A single name that stays in its folder: not empty, not "." or "..", no '/', no NUL.
    static bool isBareFileName(std::string_view name);
};

// The whole file. Throws FileError when it cannot be read.
Data contentsOfFile(const URL& url);
// The same for a file that must be a regular file under that very name: a symbolic link, a
// FIFO or a device is refused (FileError) without being followed or opened for reading.
Data contentsOfRegularFile(const URL& url);
// Replaces the file with the bytes atomically: a temporary file beside it, synced, renamed
// over it, the folder synced. The file keeps the mode of the one it replaces; a new one is
// 0600 whatever the umask. On failure the old file is untouched, no temporary file is
// left, and FileError is thrown.
void writeAtomically(const Data& data, const URL& url);

}  // namespace platform
