/*
 * Reads and writes files named by the user, turning system errors into a `CommandFailure` that
 * names the file. Writing first looks at what the name is: a FIFO or character device goes to
 * `writeInPlace`, other special kinds are refused through `kindOf`, and the rest is written
 * atomically.
 */
#include "OstrelApp/UserFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "OstrelApp/CommandErrors.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "platform/files/FileManager.h"

namespace ostrel::app {

namespace {

// What the name is, for a refusal; empty for a regular file.
std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A FIFO or a character device takes the bytes as they come, as a shell's redirection
// would give them: replacing it with a file would leave its reader waiting for ever.
void writeInPlace(const std::string& file, mode_t expected, const platform::Data& bytes) {
    const auto fail = [&file](int error) {
        throw CommandFailure("cannot write " + file + ": " + std::strerror(error));
    };
    // There is no `O_CREAT`, so a name that has vanished is an error rather than a new file.
    // `O_NOFOLLOW` refuses a link that took the name meanwhile, and `O_NOCTTY` keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(errno);
    struct stat info {};
    // From here errors are kept in `error` and thrown at the end, so that the descriptor is closed
    // first.
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    // Another kind of file may have taken the name since it was looked at.
    if (error == 0 && (info.st_mode & S_IFMT) != (expected & S_IFMT)) error = EAGAIN;
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    // A write may take fewer bytes than asked: if 4 of 10 go, `next` moves on by 4 and 6 are left.
    // An interrupted write is tried again.
    while (error == 0 && left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    // An earlier error wins over one from closing.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) fail(error);
}

}  // namespace

platform::Data readUserFile(const std::string& file) {
    try {
        return platform::contentsOfFile(platform::URL::fileURL(file));
    } catch (const platform::Error& error) {
        throw CommandFailure("cannot read " + file + ": " + legibleLocalizedDescription(error));
    }
}

platform::Data readUserFile(const std::string& file, std::istream& standardInput) {
    if (file != "-") return readUserFile(file);
    std::vector<std::uint8_t> bytes;
    char buffer[1 << 16];
    // The last, short read fails but still has bytes, hence `gcount`: 70,000 bytes come as 65,536
    // and then 4,464.
    while (standardInput.read(buffer, sizeof buffer) || standardInput.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + standardInput.gcount());
    if (standardInput.bad()) throw CommandFailure("cannot read the standard input");
    return platform::Data(std::move(bytes));
}

std::string userFileName(const std::string& file) { return file == "-" ? "standard input" : file; }

void writeUserFile(const std::string& file, const platform::Data& bytes) {
    struct stat info {};
    // `lstat` sees a link itself, not its target. If it fails, as for a new name, the atomic write
    // goes ahead and reports its own errors.
    if (::lstat(file.c_str(), &info) == 0) {
        if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))
            return writeInPlace(file, info.st_mode, bytes);
        if (const std::string kind = kindOf(info.st_mode); !kind.empty())
            throw CommandFailure("cannot write " + file + ": it is " + kind +
                                 ", not a regular file");
    }
    try {
        platform::writeAtomically(bytes, platform::URL::fileURL(file));
    } catch (const platform::Error& error) {
        throw CommandFailure("cannot write " + file + ": " + legibleLocalizedDescription(error));
    }
}

}  // namespace ostrel::app
