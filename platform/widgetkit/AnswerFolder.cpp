/*
 * Replaces a whole output folder with one request's files, so readers don't meet a half-written
 * answer under the folder's own name. replaceAnswerFolder resolves the path, has checkReplaceable
 * refuse a folder with foreign contents, and clears what ended processes left behind. It then
 * writes each file into a temporary sibling and lets swapIn rename that sibling into place. The
 * process id in the sibling's name is the only state that separate processes share: it tells a
 * later run whose leftovers may go. Failures surface as std::runtime_error carrying the system's
 * reason.
 */
#include "platform/widgetkit/AnswerFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace platform::widget_host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartialMarker = ".partial-";
constexpr int kSwapAttempts = 100;

std::string reasonOf(int error) {
    return std::error_code(error, std::generic_category()).message();
}

[[noreturn]] void fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + reasonOf(error));
}

// ".<folder>.partial-<pid>-", the prefix of this folder's temporary siblings.
std::string partialPrefix(const fs::path& target) {
    // For a target named "out" this gives ".out.partial-". The process id is not part of it:
    // replaceAnswerFolder appends it and removeStaleSiblings parses it back, so the two must agree
    // on the layout.
    return "." + target.filename().string() + std::string(kPartialMarker);
}

// Removes siblings of our own pattern whose process has ended: a killed run's partial
// answer, or the earlier answer it had swapped out but not yet removed.
void removeStaleSiblings(const fs::path& target) {
    const std::string prefix = partialPrefix(target);
    std::error_code error;
    // A parent that cannot be opened yields an empty loop, so cleaning up is skipped here without
    // failing the request.
    for (const auto& item : fs::directory_iterator(target.parent_path(), error)) {
        const std::string name = item.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        pid_t pid = 0;
        // From ".out.partial-4711-Ab12Cd" the rest is "4711-Ab12Cd": pid becomes 4711, `end`
        // points at the second dash, and the 7 characters "-Ab12Cd" remain, the least that is
        // accepted. A longer tail, such as the "-old" swapIn adds, passes too.
        const auto [end, status] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // "<pid>-XXXXXX" as mkdtemp completes it; anything else is not ours.
        if (status != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '-' ||
            rest.data() + rest.size() - end < 7)
            continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // that it has ended; EPERM means it runs under another user, so its folder stays. This
        // process's own siblings stay for the same reason.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        // The link itself is examined, not what it points to, so a symbolic link with a matching
        // name is left alone.
        if (fs::is_directory(fs::symlink_status(item.path(), ignored)))
            fs::remove_all(item.path(), ignored);
    }
}

void checkReplaceable(const fs::path& target,
                      const std::function<bool(std::string_view name)>& isAnswerFile) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    // This test comes before the one on `error`, because a missing path can set `error` as well,
    // and a missing folder is fine here.
    if (status.type() == fs::file_type::not_found) return;
    if (error) fail("cannot use the output folder " + target.string(), error.value());
    if (!fs::is_directory(status))
        throw std::runtime_error("cannot use the output folder " + target.string() +
                                 ": not a folder");
    for (const auto& item : fs::directory_iterator(target, error)) {
        const std::string name = item.path().filename().string();
        std::error_code gone;
        const fs::file_status entry = item.symlink_status(gone);
        // An entry that vanished went with an answer another request swapped out.
        if (gone || entry.type() == fs::file_type::not_found) continue;
        if (!fs::is_regular_file(entry) || !isAnswerFile(name))
            throw std::runtime_error(
                "cannot use the output folder " + target.string() + ": it holds " + name +
                ", which is not part of an answer; give a new or empty folder");
    }
    // ENOENT means that another request moved the folder away after the status call above, which
    // leaves nothing to protect.
    if (error && error.value() != ENOENT)
        fail("cannot read the output folder " + target.string(), error.value());
}

// Creates the file and writes all the bytes, or throws. O_EXCL refuses an existing path, so two
// files of the same name in one answer fail the request. `shownAs` is the final path, used in
// messages in place of the temporary one.
void writeWhole(const fs::path& path, const std::string& bytes, const fs::path& shownAs) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot write " + shownAs.string(), errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop resumes at `done` until everything
        // is out.
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A count of 0 sets no errno, so it is reported as a full disk. The code is saved
            // first because close may overwrite errno.
            const int error = count < 0 ? errno : ENOSPC;
            ::close(fd);
            fail("cannot write " + shownAs.string(), error);
        }
        done += static_cast<std::size_t>(count);
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) fail("cannot write " + shownAs.string(), errno);
}

// Moves `fresh` to `target`; returns true when an earlier folder was swapped out to `fresh`.
bool swapIn(const fs::path& fresh, const fs::path& target) {
    for (int attempt = 0; attempt < kSwapAttempts; ++attempt) {
        // Succeeds only when nothing exists at `target`. An existing folder, even an empty one,
        // gives EEXIST and leads to the exchange below.
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return false;
        if (errno == EINVAL) {
            // A file system without renameat2's flags: a plain rename still replaces an
            // empty folder atomically, and another answer is moved aside first.
            if (::rename(fresh.c_str(), target.c_str()) == 0) return false;
            if (errno != ENOTEMPTY && errno != EEXIST)
                fail("cannot replace " + target.string(), errno);
            // The name still begins with the prefix and process id, so if this process is killed
            // before the removal, a later call recognises the folder as stale.
            const fs::path aside = fs::path(fresh.string() + "-old");
            if (::rename(target.c_str(), aside.c_str()) != 0 && errno != ENOENT)
                fail("cannot replace " + target.string(), errno);
            std::error_code ignored;
            fs::remove_all(aside, ignored);
            continue;
        }
        if (errno != EEXIST) fail("cannot replace " + target.string(), errno);
        // The exchange is one atomic step, so `target` names a folder throughout. Afterwards the
        // earlier answer lies under `fresh`, and the caller has to remove it.
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
            return true;
        // Another request moved the folder away between the two calls: try again.
        if (errno != ENOENT) fail("cannot replace " + target.string(), errno);
    }
    throw std::runtime_error("cannot replace " + target.string() +
                             ": other requests kept replacing it");
}

}  // namespace

void replaceAnswerFolder(const fs::path& folder, const std::vector<OutputFile>& files,
                         const std::function<bool(std::string_view name)>& isAnswerFile) {
    std::error_code error;
    fs::path target = fs::absolute(folder, error).lexically_normal();
    if (error) fail("cannot use the output folder " + folder.string(), error.value());
    // "/tmp/out/" keeps an empty last part after normalising; its parent path is "/tmp/out", the
    // folder meant.
    if (!target.has_filename()) target = target.parent_path();
    // A link to a folder: the folder it names is the one replaced.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::canonical(target, error);
        if (error) fail("cannot use the output folder " + folder.string(), error.value());
    }
    const fs::path parent = target.parent_path();
    // The root folder is its own parent, so it is refused: it has no sibling place to build an
    // answer in.
    if (target.filename().empty() || target == parent)
        throw std::runtime_error("cannot use the output folder " + folder.string() +
                                 ": it must be a folder of its own");
    fs::create_directories(parent, error);
    if (error) fail("cannot use the output folder " + folder.string(), error.value());
    checkReplaceable(target, isAnswerFile);
    removeStaleSiblings(target);

    // The temporary folder goes beside the target because rename cannot cross file systems.
    std::string pattern =
        (parent / (partialPrefix(target) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp fills in the X's inside `pattern` itself, so `fresh` may be taken from it only
    // afterwards. It creates the folder for the owner alone, hence the chmod below.
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot write into " + parent.string(), errno);
    const fs::path fresh = pattern;
    try {
        ::chmod(fresh.c_str(), 0755);
        for (const auto& file : files)
            writeWhole(fresh / file.name, file.bytes, folder / file.name);
        // The new answer is already in place here, so a failure to remove the earlier one is not
        // reported.
        if (swapIn(fresh, target)) fs::remove_all(fresh, error);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
}

}  // namespace platform::widget_host
