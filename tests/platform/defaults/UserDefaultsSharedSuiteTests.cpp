/*
 * Checks the object that sharedSuite() hands out for a suite name: repeated calls give the same
 * one, across threads too, while another data folder or a forked child gets a different one.
 * Separate objects from suite() look at the same file to show that writes really reach it. The
 * last test turns to readProblem(), which explains a read that came back empty. The fixture gives
 * each test its own data folder and a silent log.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/SystemLog.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSuite = "group.test.shared";

class UserDefaultsSharedSuiteTest : public ::testing::Test {
  protected:
    testing::ScopedDataHome home_;
    // setSink() returns the sink it replaces. The destructor body puts that one back before the
    // members, home_ included, are destroyed.
    SystemLog::Sink previousSink_ = SystemLog::setSink([](std::string_view) {});
    ~UserDefaultsSharedSuiteTest() override { SystemLog::setSink(std::move(previousSink_)); }
};

TEST_F(UserDefaultsSharedSuiteTest, OneObjectPerSuiteThatFollowsTheDataFolder) {
    const auto first = UserDefaults::sharedSuite(kSuite);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UserDefaults::sharedSuite(kSuite), first);
    EXPECT_NE(UserDefaults::sharedSuite("group.test.other"), first);
    // Refused names give a null pointer, not an unusable object.
    for (const char* refused : {"", UserDefaults::kStandardSuiteName})
        EXPECT_EQ(UserDefaults::sharedSuite(refused), nullptr) << refused;
    first->set(PropertyListValue("here"), "key");
    // Another object over the same file sees the shared one's write, and the other way round.
    auto separate = UserDefaults::suite(kSuite);
    EXPECT_EQ(separate->string("key"), "here");
    separate->set(PropertyListValue("there"), "key");
    EXPECT_EQ(first->string("key"), "there");

    {
        // While this second data home is in force the same suite name leads to another file, so
        // the key written above is not found there.
        testing::ScopedDataHome moved;
        const auto elsewhere = UserDefaults::sharedSuite(kSuite);
        EXPECT_NE(elsewhere, first);
        EXPECT_EQ(elsewhere->path().parent_path().parent_path(), moved.path());
        EXPECT_EQ(elsewhere->string("key"), std::nullopt);
    }
    const auto back = UserDefaults::sharedSuite(kSuite);
    // Only the path and the stored value are compared, which leaves open whether the very same
    // object comes back.
    EXPECT_EQ(back->path(), first->path());
    EXPECT_EQ(back->string("key"), "there");
}

// The child of a fork must not use its parent's connection: it gets its own, and both
// processes see each other's writes.
TEST_F(UserDefaultsSharedSuiteTest, AForkedChildOpensItsOwn) {
    const auto parent = UserDefaults::sharedSuite(kSuite);
    parent->set(PropertyListValue("parent"), "from");
    const pid_t child = ::fork();
    if (child == 0) {
        const auto own = UserDefaults::sharedSuite(kSuite);
        int result = 0;
        // A failed expectation in the child would not reach the parent's test result, so each
        // check that can fail has its own exit code from 1 to 3.
        if (own.get() == parent.get())
            result = 1;
        else if (own->string("from") != "parent")
            result = 2;
        else if (UserDefaults::sharedSuite(kSuite) != own)
            result = 3;
        own->set(PropertyListValue("child"), "from");
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's object was open throughout and must still see what the child wrote.
    EXPECT_EQ(parent->string("from"), "child");
    EXPECT_EQ(UserDefaults::sharedSuite(kSuite), parent);
}

// Threads that ask at once share one object and its connection without losing a write.
TEST_F(UserDefaultsSharedSuiteTest, ThreadsShareOneObject) {
    constexpr int kThreads = 8;
    constexpr int kWrites = 20;
    // Holds all threads until the last one has arrived, so that their first requests for the suite
    // compete.
    std::latch start(kThreads);
    // Sized up front: each thread assigns only its own element, so the vector needs no lock.
    std::vector<std::shared_ptr<UserDefaults>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = UserDefaults::sharedSuite(kSuite);
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
                // The object is requested anew for each write, so lookups also run while other
                // threads write.
                UserDefaults::sharedSuite(kSuite)->set(PropertyListValue(std::int64_t{i}), key);
                (void)seen[t]->integer(key);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& object : seen) EXPECT_EQ(object, seen.front());
    // Keys differ by thread and index, so 8 threads with 20 writes must leave 160 entries.
    EXPECT_EQ(UserDefaults::suite(kSuite)->dictionaryRepresentation().size(),
              std::size_t{kThreads * kWrites});
}

// "Nothing stored" and "could not read" both read as none; readProblem() tells them apart.
TEST_F(UserDefaultsSharedSuiteTest, ReadProblemTellsCouldNotReadFromNothingStored) {
    const auto sound = UserDefaults::suite(kSuite);
    EXPECT_EQ(sound->object("missing"), std::nullopt);
    EXPECT_EQ(sound->readProblem(), std::nullopt);

    // Stands in for a suite file that exists but is no database: 3000 times the letter x. The
    // folder is created first because an ofstream does not make it.
    const fs::path damaged = *UserDefaults::pathForSuite("group.test.damaged");
    fs::create_directories(damaged.parent_path());
    { std::ofstream(damaged, std::ios::binary) << std::string(3000, 'x'); }
    const auto unreadable = UserDefaults::suite("group.test.damaged");
    EXPECT_EQ(unreadable->object("missing"), std::nullopt);
    ASSERT_TRUE(unreadable->readProblem());
    // The message has to name the file concerned.
    EXPECT_NE(unreadable->readProblem()->find(damaged.string()), std::string::npos)
        << *unreadable->readProblem();
}

}  // namespace
}  // namespace platform
