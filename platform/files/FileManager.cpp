/*
 * Finds the app's folders and copies, moves, removes, reads and atomically writes files. A copy or
 * write fills a TemporaryFile beside the target through writeAll, syncs and closes it with
 * finish(), renames it into place, marks it published and syncs the folder; leaving earlier
 * deletes the temporary file. Copies and moves use renameNoReplace, which refuses an existing
 * name, while writeAtomically replaces it. Failed system calls become FileError through throwFor.
 * FileManager has no fields, so concurrent calls meet only in the file system.
 */
#include "platform/files/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/DataFolder.h"
#include "platform/files/UbiquityStore.h"

namespace platform {

namespace {

constexpr std::size_t kCopyBufferSize = 1 << 16;
// Keeps the temporary name within NAME_MAX whatever the final name's length.
constexpr std::size_t kTemporaryStemLength = 200;
// Files written here are the user's own: new ones are private whatever the umask.
constexpr mode_t kNewFileMode = 0600;

std::string systemReason(int error) { return std::generic_category().message(error); }

// Maps an errno to the codes callers tell apart, with `otherwise` for the rest: given
// kWriteUnknown, EEXIST still yields 516 while EACCES yields 512.
[[noreturn]] void throwFor(int error, std::int64_t otherwise, const std::filesystem::path& path) {
    std::int64_t code = otherwise;
    if (error == ENOENT) code = FileError::kNoSuchFile;
    if (error == EEXIST) code = FileError::kFileExists;
    throw FileError(code, path, systemReason(error));
}

// Closes on every way out.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// A temporary file beside the final one; removed on destruction unless published.
class TemporaryFile {
  public:
    // The name takes at most 1 + 200 + 11 = 212 bytes. Sharing the final file's folder lets the
    // later rename stay within one file system.
    explicit TemporaryFile(const std::filesystem::path& finalPath) {
        const std::string stem = finalPath.filename().string().substr(0, kTemporaryStemLength);
        path_ = (finalPath.parent_path() / ("." + stem + ".tmp-XXXXXX")).string();
        // mkostemp overwrites the X's in path_ itself, so path() then names the real file. On
        // failure the constructor throws, the destructor does not run, and there is no file to
        // remove.
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) throwFor(errno, FileError::kWriteUnknown, finalPath);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!published_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Syncs and closes; the errno of the first failure, or 0.
    int finish() {
        // Closes even after a failed sync, and the sync's errno wins. Write errors may surface
        // only here, so callers check the result before they rename.
        int error = ::fsync(fd_) == 0 ? 0 : errno;
        if (::close(fd_) != 0 && error == 0) error = errno;
        // Keeps the destructor from closing a number that may by then belong to another file.
        fd_ = -1;
        return error;
    }
    // Call only after the rename has succeeded: the temporary name is gone then, and the
    // destructor must not unlink it.
    void published() { published_ = true; }

  private:
    std::string path_;
    int fd_ = -1;
    bool published_ = false;
};

// write may take fewer bytes than asked: when 40000 of 65536 are written, the loop goes on with
// the remaining 25536. Returns 0 or the errno.
int writeAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A rename's effect reaches the disk only with its folder.
void syncFolder(const std::filesystem::path& folder) {
    // Best effort: a folder that cannot be opened or synced raises no error, since the file
    // already has its new name.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// Moves `from` to `to` unless `to` exists, in one step; errno on failure, else 0.
int renameNoReplace(const std::string& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two are taken to mean that the flag is unsupported. Others go back as they are: EEXIST
    // becomes kFileExists, and EXDEV makes setUbiquitous copy instead.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link fails when the name exists.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Copies into a temporary file beside the destination and publishes it without replacing.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& destination) {
    // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps a FIFO from waiting for a
    // writer. fstat then checks the open descriptor, so the type is that of the very file being
    // read.
    FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (input.get() < 0) throwFor(errno, FileError::kReadUnknown, source);
    struct stat info {};
    if (::fstat(input.get(), &info) != 0) throwFor(errno, FileError::kReadUnknown, source);
    if (!S_ISREG(info.st_mode)) {
        throw FileError(FileError::kReadUnknown, source, "not a regular file");
    }
    struct stat existing {};
    // Refuses early to spare the copying; with lstat even a dangling link counts as existing. A
    // destination that appears later is still caught by renameNoReplace.
    if (::lstat(destination.c_str(), &existing) == 0) throwFor(EEXIST, 0, destination);

    TemporaryFile temporary(destination);
    std::vector<std::uint8_t> buffer(kCopyBufferSize);
    while (true) {
        const ssize_t count = ::read(input.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFor(errno, FileError::kReadUnknown, source);
        }
        if (count == 0) break;
        if (int error = writeAll(temporary.fd(), buffer.data(), static_cast<std::size_t>(count))) {
            throwFor(error, FileError::kWriteUnknown, destination);
        }
    }
    ::fchmod(temporary.fd(), info.st_mode & 07777);
    if (int error = temporary.finish()) throwFor(error, FileError::kWriteUnknown, destination);
    if (int error = renameNoReplace(temporary.path(), destination)) {
        throwFor(error, FileError::kWriteUnknown, destination);
    }
    temporary.published();
    syncFolder(destination.parent_path());
}

// Compares the paths as text, so a destination need not exist yet. For the folder /c/ the base is
// /c: /c/a.txt gives a.txt and is inside; /c itself gives "." and is not; /c/../x gives ../x and
// /cd/x gives ../cd/x, both outside.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::filesystem::path base = folder.lexically_normal();
    if (!base.has_filename()) base = base.parent_path();
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(base);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace

FileError::FileError(std::int64_t code, const std::filesystem::path& path,
                     const std::string& reason)
    : NSError(kDomain, code, reason + ": " + path.string()) {}

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

// The arguments choose nothing, as each enum has a single value. The folder is created on demand,
// then checked, because something other than a folder may hold the name.
std::vector<URL> FileManager::urls(SearchPathDirectory, SearchPathDomainMask) const {
    const std::filesystem::path home = dataFolder();
    if (home.empty()) return {};
    const std::filesystem::path documents = home / kDocumentsFolderName;
    std::error_code error;
    if (makePrivateFolders(documents) || !std::filesystem::is_directory(documents, error))
        return {};
    return {URL::fileURL(documents)};
}

std::optional<URL> FileManager::urlForUbiquityContainerIdentifier(
    const std::optional<std::string>&) const {
    const std::string variable = appNames().ubiquityVariable;
    const char* value = variable.empty() ? nullptr : std::getenv(variable.c_str());
    // An empty value fails this test too, its first character being the terminating NUL.
    if (value == nullptr || *value != '/') return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(value, error)) return std::nullopt;
    return URL::fileURL(std::filesystem::path(value).lexically_normal());
}

void FileManager::copyItem(const URL& source, const URL& destination) const {
    copyFile(source.path(), destination.path());
}

void FileManager::removeItem(const URL& url) const {
    std::error_code error;
    // Looks at a link itself, so a dangling one can be removed. The check is needed because
    // remove_all counts a missing path as success.
    const auto status = std::filesystem::symlink_status(url.path(), error);
    if (!std::filesystem::exists(status)) throwFor(ENOENT, 0, url.path());
    std::filesystem::remove_all(url.path(), error);
    if (error) throwFor(error.value(), FileError::kWriteUnknown, url.path());
}

void FileManager::setUbiquitous(bool flag, const URL& item, const URL& destination) const {
    const auto container = urlForUbiquityContainerIdentifier(std::nullopt);
    if (!container) {
        throw FileError(FileError::kUbiquityUnavailable, destination.path(),
                        "no ubiquity container (" + appNames().ubiquityVariable + " is unset)");
    }
    // The side that must lie in the container: the destination on the way in, the item on the way
    // out.
    const URL& inside = flag ? destination : item;
    if (!isWithin(inside.path(), container->path())) {
        throw FileError(FileError::kUbiquityUnavailable, inside.path(),
                        "not inside the ubiquity container " + container->path().string());
    }
    const std::filesystem::path& from = item.path();
    const std::filesystem::path& to = destination.path();
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) throwFor(errno, FileError::kWriteUnknown, from);
    // A link or a device would carry what lies outside both folders into the other one.
    if (!S_ISREG(info.st_mode))
        throw FileError(FileError::kWriteUnknown, from, "not a regular file");
    const int error = renameNoReplace(from.string(), to);
    if (error == 0) {
        // The destination's folder goes first, so the new name is synced before the old one's
        // removal.
        syncFolder(to.parent_path());
        syncFolder(from.parent_path());
        return;
    }
    // EXDEV means two file systems, which a rename cannot cross. copyFile returns only once the
    // destination is published, so a failure in it leaves the source in place; if the unlink
    // fails, both files remain and the error is thrown.
    if (error != EXDEV) throwFor(error, FileError::kWriteUnknown, to);
    copyFile(from, to);
    if (::unlink(from.c_str()) != 0) throwFor(errno, FileError::kWriteUnknown, from);
    syncFolder(from.parent_path());
}

void FileManager::startDownloadingUbiquitousItem(const URL& url) const {
    UbiquityStore::current()->startDownloading(url);
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::filesystem::path& path) const {
    std::error_code error;
    std::filesystem::directory_iterator entries(path, error);
    if (error) throwFor(error.value(), FileError::kReadUnknown, path);
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.path().filename().string());
    // The iterator promises no order. It leaves out "." and "..", and subfolders appear by name
    // without being entered.
    std::sort(names.begin(), names.end());
    return names;
}

// Follows links and turns errors into false, so a dangling link counts as missing here although
// copyItem refuses it as a destination.
bool FileManager::fileExists(const std::filesystem::path& path) const {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool FileManager::isBareFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

Data readWholeFile(const URL& url, int flags) {
    FileDescriptor fd(::open(url.path().c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (fd.get() < 0 && errno == ELOOP) {
        throw FileError(FileError::kReadUnknown, url.path(), "a symbolic link, not a regular file");
    }
    if (fd.get() < 0) throwFor(errno, FileError::kReadUnknown, url.path());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throwFor(errno, FileError::kReadUnknown, url.path());
    if (!S_ISREG(info.st_mode)) {
        throw FileError(FileError::kReadUnknown, url.path(), "not a regular file");
    }
    std::vector<std::uint8_t> bytes;
    // Only a hint: the loop below reads until the end of the file, so one that grows meanwhile
    // still fits.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[kCopyBufferSize];
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwFor(errno, FileError::kReadUnknown, url.path());
        }
        if (count == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    return Data(std::move(bytes));
}

}  // namespace

Data contentsOfFile(const URL& url) { return readWholeFile(url, 0); }

// The extra flags make a symbolic link fail with ELOOP and let a FIFO open without a writer, so
// that the regular-file check can refuse it.
Data contentsOfRegularFile(const URL& url) { return readWholeFile(url, O_NOFOLLOW | O_NONBLOCK); }

void writeAtomically(const Data& data, const URL& url) {
    const std::filesystem::path& path = url.path();
    if (!url.isFileURL() || !path.has_filename()) {
        throw FileError(FileError::kWriteUnknown, path, "not a file URL");
    }
    TemporaryFile temporary(path);
    // When stat fails, as for a new file, kNewFileMode applies; replacing a file of mode 0640
    // gives 0640 again.
    struct stat existing {};
    const mode_t mode =
        ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : kNewFileMode;
    ::fchmod(temporary.fd(), mode);
    if (int error = writeAll(temporary.fd(), data.data(), data.size())) {
        throwFor(error, FileError::kWriteUnknown, path);
    }
    // A failed sync or close must stop here, while the old file is still in place.
    if (int error = temporary.finish()) throwFor(error, FileError::kWriteUnknown, path);
    if (::rename(temporary.path().c_str(), path.c_str()) != 0) {
        throwFor(errno, FileError::kWriteUnknown, path);
    }
    temporary.published();
    syncFolder(path.parent_path());
}

}  // namespace platform
