/*
 * Checks file operations against real folders: listing, copying, removing, moving into the synced
 * container, and atomic writes. The fixture gives each test a fresh data folder with a container
 * inside it, and names the container in an environment variable that tests change to move or
 * remove it. Failures are compared by error code through errorCode. Tests often list a folder at
 * the end, because a leftover partial file would show up there.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/DataFolder.h"
#include "platform/files/FileManager.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing file shows up as a mismatch in
// the comparison and not as an exception.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next line runs. An existing file is overwritten.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A documents folder and a synced folder, both fresh.
class FileManagerTest : public ::testing::Test {
  protected:
    // The container lies inside the data folder, which is why listings of that folder in the tests
    // below include "Synced".
    FileManagerTest() : env_("UTC", "en_US") {
        container_ = home_.path() / "Synced";
        fs::create_directory(container_);
        env_.set(appNames().ubiquityVariable, container_.string());
    }

    std::vector<std::string> entries(const fs::path& folder) {
        return FileManager::defaultManager().contentsOfDirectory(folder);
    }

    template <class F>
    std::int64_t errorCode(F&& operation) {
        // Gives 0 when nothing is thrown, so a missing failure shows as a mismatch with the
        // expected code. Exceptions of other types pass through and fail the test.
        try {
            operation();
        } catch (const FileError& error) {
            return error.code();
        }
        return 0;
    }

    // Members are destroyed in reverse order, so the environment object goes before the data
    // folder.
    testing::ScopedDataHome home_;
    testing::ScopedEnvironment env_;
    fs::path container_;
    FileManager& files_ = FileManager::defaultManager();
};

TEST_F(FileManagerTest, DocumentsFolderIsMadeUnderTheDataFolder) {
    const auto urls =
        files_.urls(SearchPathDirectory::documentDirectory, SearchPathDomainMask::userDomainMask);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls.back().path(), home_.path() / "Documents");
    EXPECT_TRUE(fs::is_directory(urls.back().path()));
}

TEST_F(FileManagerTest, TheContainerIsTheNamedFolderOrNone) {
    // The identifier does not choose the folder: this name and nullopt below both depend on the
    // variable alone.
    EXPECT_EQ(files_.urlForUbiquityContainerIdentifier("iCloud.any")->path(), container_);
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("Synced"),
          std::optional<std::string>((home_.path() / "missing").string())}) {
        env_.set(appNames().ubiquityVariable, value);
        EXPECT_FALSE(files_.urlForUbiquityContainerIdentifier(std::nullopt).has_value())
            << value.value_or("(unset)");
    }
    writeText(home_.path() / "file", "x");
    // A path that exists but is a regular file is no container either.
    env_.set(appNames().ubiquityVariable, (home_.path() / "file").string());
    EXPECT_FALSE(files_.urlForUbiquityContainerIdentifier(std::nullopt).has_value());
}

TEST_F(FileManagerTest, CopyNeverReplacesAndLeavesNoPart) {
    const URL source = URL::fileURL(home_.path() / "a.jpg");
    const URL staging = URL::fileURL(home_.path() / "a-temp-staging.jpg");
    writeText(source.path(), "image");

    files_.copyItem(source, staging);
    EXPECT_EQ(readText(staging.path()), "image");

    // Changing the source first makes a wrongly replaced copy visible, as it would then read
    // "newer".
    writeText(source.path(), "newer");
    EXPECT_EQ(errorCode([&] { files_.copyItem(source, staging); }), FileError::kFileExists);
    EXPECT_EQ(readText(staging.path()), "image");

    EXPECT_EQ(errorCode([&] {
                  files_.copyItem(URL::fileURL(home_.path() / "none.jpg"),
                                  URL::fileURL(home_.path() / "b.jpg"));
              }),
              FileError::kNoSuchFile);
    // After one good and two failed copies, only the container, the source and the first copy
    // remain; neither b.jpg nor a partial file was left.
    EXPECT_EQ(entries(home_.path()),
              (std::vector<std::string>{"Synced", "a-temp-staging.jpg", "a.jpg"}));
}

TEST_F(FileManagerTest, RemoveFailsWhenNothingIsThere) {
    const URL url = URL::fileURL(home_.path() / "a.jpg");
    writeText(url.path(), "image");
    files_.removeItem(url);
    EXPECT_FALSE(fs::exists(url.path()));
    EXPECT_EQ(errorCode([&] { files_.removeItem(url); }), FileError::kNoSuchFile);
}

TEST_F(FileManagerTest, SetUbiquitousMovesIntoTheContainerOnly) {
    const URL staging = URL::fileURL(home_.path() / "a-temp-staging.jpg");
    const URL inContainer = URL::fileURL(container_ / "a.jpg");
    writeText(staging.path(), "image");

    files_.setUbiquitous(true, staging, inContainer);
    EXPECT_EQ(readText(inContainer.path()), "image");
    EXPECT_FALSE(fs::exists(staging.path()));

    // An existing destination stays as it is, and so does the source.
    writeText(staging.path(), "second");
    EXPECT_EQ(errorCode([&] { files_.setUbiquitous(true, staging, inContainer); }),
              FileError::kFileExists);
    EXPECT_EQ(readText(inContainer.path()), "image");
    EXPECT_EQ(readText(staging.path()), "second");

    // One path beside the container, one that begins with the container's path but climbs out
    // through "..", and the container itself. Comparing path prefixes as text would let the second
    // one in.
    for (const fs::path& outside :
         {home_.path() / "b.jpg", container_ / ".." / "b.jpg", container_}) {
        EXPECT_EQ(errorCode([&] { files_.setUbiquitous(true, staging, URL::fileURL(outside)); }),
                  FileError::kUbiquityUnavailable)
            << outside;
    }
    // The same manager must refuse as soon as the variable is gone, even for a path that was
    // acceptable before.
    env_.set(appNames().ubiquityVariable, std::nullopt);
    EXPECT_EQ(
        errorCode([&] { files_.setUbiquitous(true, staging, URL::fileURL(container_ / "b.jpg")); }),
        FileError::kUbiquityUnavailable);
    EXPECT_TRUE(fs::exists(staging.path()));
    EXPECT_FALSE(fs::exists(container_ / "b.jpg"));
}

TEST_F(FileManagerTest, SetUbiquitousCopiesAcrossFileSystems) {
    // mkdtemp writes the generated name over the X characters, so it needs this writable string,
    // which afterwards holds the real path.
    std::string pattern = "/dev/shm/ostrel-container-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no /dev/shm";
    const fs::path other = pattern;
    struct stat a {
    }, b{};
    ::stat(other.c_str(), &a);
    ::stat(home_.path().c_str(), &b);
    // On one file system a plain rename would do, and the copy across devices would go untested.
    // The folder is removed first because GTEST_SKIP leaves the function.
    if (a.st_dev == b.st_dev) {
        fs::remove_all(other);
        GTEST_SKIP() << "the temporary folder and /dev/shm share a file system";
    }
    env_.set(appNames().ubiquityVariable, other.string());
    const URL staging = URL::fileURL(home_.path() / "a-temp-staging.jpg");
    // Large and of known length, so a copy that was cut short would not match.
    writeText(staging.path(), std::string(300000, 'j'));

    files_.setUbiquitous(true, staging, URL::fileURL(other / "a.jpg"));
    EXPECT_EQ(readText(other / "a.jpg"), std::string(300000, 'j'));
    EXPECT_FALSE(fs::exists(staging.path()));
    EXPECT_EQ(entries(other), std::vector<std::string>{"a.jpg"});
    // This folder lies outside the fixture's data folder, so the test removes it by itself.
    fs::remove_all(other);
}

TEST_F(FileManagerTest, ListingIsSortedAndAMissingFolderThrows) {
    for (const char* name : {"b.jpg", "A.JPG", "a.jpg"}) writeText(container_ / name, "x");
    // The order is by character code, not alphabetical without regard to case: capital A is 65 and
    // small a is 97, so "A.JPG" comes first.
    EXPECT_EQ(entries(container_), (std::vector<std::string>{"A.JPG", "a.jpg", "b.jpg"}));
    EXPECT_EQ(errorCode([&] { entries(home_.path() / "missing"); }), FileError::kNoSuchFile);
}

TEST_F(FileManagerTest, BareFileNamesStayInTheirFolder) {
    // Dots, blanks and wildcard characters are ordinary parts of a name; "..jpg" only looks like
    // the parent folder.
    for (const std::string name : {"a.jpg", "..jpg", "a b", "*?.jpg"}) {
        EXPECT_TRUE(FileManager::isBareFileName(name)) << name;
    }
    // The last name is built with its length, 3, because a string made from the bare literal would
    // end at the zero byte and be just "a".
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "../a.jpg", "x/a.jpg",
                                                            "/a.jpg", std::string("a\0b", 3)}) {
        EXPECT_FALSE(FileManager::isBareFileName(name)) << name;
    }
}

TEST_F(FileManagerTest, AtomicWriteReplacesAndReadsBack) {
    const URL url = URL::fileURL(home_.path() / "a.jpg");
    writeAtomically(Data::fromString("old"), url);
    writeAtomically(Data::fromString("new bytes"), url);
    EXPECT_EQ(contentsOfFile(url).stringView(), "new bytes");
    EXPECT_EQ(entries(home_.path()), (std::vector<std::string>{"Synced", "a.jpg"}));

    // A missing parent folder is an error; the write does not create it.
    EXPECT_EQ(errorCode([&] {
                  writeAtomically(Data::fromString("x"),
                                  URL::fileURL(home_.path() / "no" / "a.jpg"));
              }),
              FileError::kNoSuchFile);
    EXPECT_EQ(errorCode([&] { contentsOfFile(URL::fileURL(home_.path() / "none")); }),
              FileError::kNoSuchFile);
}

// The file-size limit makes the write fail half-way, as a full disk would.
TEST_F(FileManagerTest, AFailedWriteLeavesTheOldFileAndNoPart) {
    const URL url = URL::fileURL(home_.path() / "a.jpg");
    writeAtomically(Data::fromString("old"), url);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into an ordinary write error that the code under test can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. At 4096 bytes,
    // the write of 100000 fails after it has begun.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The code is kept and checked later, so that the limit and the handler are restored before
    // any expectation can fail and produce output.
    const std::int64_t code =
        errorCode([&] { writeAtomically(Data(std::vector<std::uint8_t>(100000, 7)), url); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so the default action is not back while the small limit still
    // applies.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(code, FileError::kWriteUnknown);
    EXPECT_EQ(contentsOfFile(url).stringView(), "old");
    EXPECT_EQ(entries(home_.path()), (std::vector<std::string>{"Synced", "a.jpg"}));
}

}  // namespace
}  // namespace platform
