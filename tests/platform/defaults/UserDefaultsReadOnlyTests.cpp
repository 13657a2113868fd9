#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/SystemLog.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSuite = "group.test.readonly";
constexpr uid_t kNobody = 65534;

std::set<std::string> fileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a process that may read the suite's folder but not write in it sees. Runs in a child
// that, when the test runs as root (for whom permissions are no obstacle), becomes nobody.
// The exit code names the first check that failed; 0 when all held.
int readOnlyChild() {
    if (::geteuid() == 0 && (::setresgid(kNobody, kNobody, kNobody) != 0 ||
                             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
        return 90;
    }
    std::vector<std::string> log;
    SystemLog::setSink([&](std::string_view line) { log.emplace_back(line); });
    auto suite = UserDefaults::suite(kSuite);
    if (!suite || !suite->isUsable()) return 1;
    if (!suite->isReadOnly()) return 2;
    if (suite->data("record") != Data::fromString("stored")) return 3;
    const auto values = suite->dataValues({"record", "missing", "text"});
    if (values.size() != 3 || values[0] != Data::fromString("stored") || values[1] || values[2])
        return 4;
    if (suite->string("text") != "hello") return 5;
    suite->set(PropertyListValue(Data::fromString("new")), "record");
    if (suite->setIfUnchanged(PropertyListValue("x"), "text", PropertyListValue("hello"))) return 6;
    if (suite->setValues({{"record", PropertyListValue(Data::fromString("batch"))}})) return 9;
    if (suite->data("record") != Data::fromString("stored")) return 7;
    if (log.size() != 3 || log[0].find("reading only") == std::string::npos ||
        log[0].find("record") == std::string::npos) {
        return 8;
    }
    return 0;
}

int runInChild(int (*body)()) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(UserDefaultsReadOnlyTest, AFolderThatCannotBeWrittenIsReadAndOnlyWritesAreRefused) {
    const struct {
        const char* name;
        bool writerStaysOpen;  // its write-ahead log and index then lie beside the database
    } cases[] = {{"closed by its last writer", false}, {"while a writer has it open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedDataHome home;
        auto writer = UserDefaults::suite(kSuite);
        writer->set(PropertyListValue(Data::fromString("stored")), "record");
        writer->set(PropertyListValue("hello"), "text");
        const fs::path folder = writer->path().parent_path();
        if (!c.writerStaysOpen) writer.reset();
        const std::set<std::string> namesBefore = fileNames(folder);
        const std::vector<char> bytesBefore = fileBytes(folder / (std::string(kSuite) + ".sqlite"));

        // The suite's files are private to their owner; the reader here is another user, who
        // is let read them so that only the folder's missing write permission is in the way.
        for (const auto& entry : fs::directory_iterator(folder))
            fs::permissions(entry.path(), fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::add);
        fs::permissions(home.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        const int result = runInChild(readOnlyChild);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        if (result == 90) GTEST_SKIP() << "cannot drop root's privileges here";
        EXPECT_EQ(result, 0);

        EXPECT_EQ(fileNames(folder), namesBefore);
        if (!c.writerStaysOpen) {
            EXPECT_EQ(fileBytes(folder / (std::string(kSuite) + ".sqlite")), bytesBefore);
        }
        // The writer, where it stayed, still writes.
        if (writer) {
            writer->set(PropertyListValue("later"), "text");
            EXPECT_EQ(UserDefaults::suite(kSuite)->string("text"), "later");
        }
    }
}

TEST(UserDefaultsReadOnlyTest, ASuiteThatCanBeWrittenIsNotReadOnly) {
    testing::ScopedDataHome home;
    auto suite = UserDefaults::suite(kSuite);
    EXPECT_TRUE(suite->isUsable());
    EXPECT_FALSE(suite->isReadOnly());
    suite->set(PropertyListValue("value"), "key");
    EXPECT_EQ(suite->string("key"), "value");
}

}  // namespace
}  // namespace platform
