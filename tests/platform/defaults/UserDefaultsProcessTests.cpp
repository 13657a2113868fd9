#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

constexpr const char* kSuite = "group.test.processes";

// Runs body in a child process; the child leaves with _exit so it never runs the
// parent's test teardown. No UserDefaults object may be open across the fork.
pid_t spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PropertyListValue record(std::int64_t generation, int index) {
    // Large enough that a write spans several database pages.
    return PropertyListDictionary{
        {"generation", generation},
        {"index", std::int64_t{index}},
        {"payload", std::string(3000, static_cast<char>('a' + index % 26))}};
}

std::optional<std::int64_t> generationOf(const std::optional<PropertyListValue>& value) {
    if (!value) return std::nullopt;
    const auto* fields = value->get<PropertyListDictionary>();
    if (!fields || !fields->count("generation")) return std::nullopt;
    const auto* generation = fields->at("generation").get<std::int64_t>();
    if (!generation) return std::nullopt;
    return *generation;
}

TEST(UserDefaultsProcesses, TwoWritersAtOnceLoseNothing) {
    testing::ScopedDataHome home;
    constexpr int kKeys = 1000;
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);
    auto writer = [&](int process) {
        return [&, process] {
            ::close(startPipe[1]);
            char go;
            if (::read(startPipe[0], &go, 1) < 0) return 2;  // both start together
            auto defaults = UserDefaults::suite(kSuite);
            if (!defaults || !defaults->isUsable()) return 3;
            for (int k = 0; k < kKeys; ++k) {
                defaults->set(PropertyListValue(std::int64_t{process * kKeys + k}),
                              "p" + std::to_string(process) + "-" + std::to_string(k));
            }
            return 0;
        };
    };
    pid_t first = spawn(writer(0));
    pid_t second = spawn(writer(1));
    ::close(startPipe[0]);
    ::close(startPipe[1]);  // closing releases both children at once
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);

    auto defaults = UserDefaults::suite(kSuite);
    EXPECT_EQ(defaults->dictionaryRepresentation().size(), 2u * kKeys);
    for (int process = 0; process < 2; ++process) {
        for (int k = 0; k < kKeys; ++k) {
            ASSERT_EQ(
                defaults->exactInteger("p" + std::to_string(process) + "-" + std::to_string(k)),
                process * kKeys + k);
        }
    }
}

TEST(UserDefaultsProcesses, AWriterKilledMidWriteLeavesOldOrNewValues) {
    testing::ScopedDataHome home;
    constexpr int kKeys = 40;
    auto key = [](int index) { return "record-" + std::to_string(index); };
    {
        auto defaults = UserDefaults::suite(kSuite);
        for (int i = 0; i < kKeys; ++i) defaults->set(record(0, i), key(i));
    }
    // The child rewrites every key, in order, with ever newer generations until killed; it
    // says so through the pipe once two whole generations are written, then goes on, so the
    // kill lands in the middle of the third or a later one.
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    pid_t child = spawn([&] {
        ::close(written[0]);
        auto defaults = UserDefaults::suite(kSuite);
        for (std::int64_t generation = 1;; ++generation) {
            if (generation == 3) {
                const char byte = 1;
                if (::write(written[1], &byte, 1) != 1) return 2;
            }
            for (int i = 0; i < kKeys; ++i) defaults->set(record(generation, i), key(i));
        }
        return 0;
    });
    ::close(written[1]);
    char byte = 0;
    ASSERT_EQ(::read(written[0], &byte, 1), 1) << "the writer ended before two generations";
    ::close(written[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto defaults = UserDefaults::suite(kSuite);
    ASSERT_TRUE(defaults->isUsable());
    // Keys are written in order, so generations step down by at most one, once.
    std::optional<std::int64_t> newest = generationOf(defaults->object(key(0)));
    ASSERT_TRUE(newest.has_value());
    EXPECT_GE(*newest, 2);
    std::int64_t previous = *newest;
    for (int i = 0; i < kKeys; ++i) {
        std::optional<PropertyListValue> value = defaults->object(key(i));
        std::optional<std::int64_t> generation = generationOf(value);
        ASSERT_TRUE(generation.has_value()) << key(i);
        EXPECT_EQ(*value, record(*generation, i)) << key(i);
        EXPECT_TRUE(*generation == previous || *generation == previous - 1) << key(i);
        EXPECT_GE(*generation, *newest - 1) << key(i);
        previous = *generation;
    }

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(defaults->path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);

    // The suite stays writable after the crash.
    defaults->set(record(99, 0), key(0));
    EXPECT_EQ(generationOf(UserDefaults::suite(kSuite)->object(key(0))), 99);
}

}  // namespace
}  // namespace platform
