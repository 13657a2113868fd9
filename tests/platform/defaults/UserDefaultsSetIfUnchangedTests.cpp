/*
 * Exercises writes that go through only while the stored value still equals the one the caller
 * expects, where no value stands for an unset key. The cases go from one key, to several keys in
 * one call, to processes that race on a counter. Two objects opened on the same suite play the
 * competing writers in the first two tests, so these also rely on each object seeing the other's
 * writes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

PropertyListValue text(const char* value) { return PropertyListValue(std::string(value)); }

TEST(UserDefaultsSetIfUnchangedTest, WritesOnlyOverTheExpectedValue) {
    testing::ScopedDataHome home;
    auto defaults = UserDefaults::suite("group.test.cas");
    auto other = UserDefaults::suite("group.test.cas");

    EXPECT_FALSE(defaults->setIfUnchanged(text("b"), "k", text("a")));  // nothing stored yet
    EXPECT_FALSE(defaults->object("k"));
    EXPECT_TRUE(defaults->setIfUnchanged(text("a"), "k", std::nullopt));
    EXPECT_FALSE(defaults->setIfUnchanged(text("x"), "k", std::nullopt));  // no longer unset

    other->set(text("app"), "k");  // another writer comes first
    EXPECT_FALSE(defaults->setIfUnchanged(text("b"), "k", text("a")));
    EXPECT_EQ(defaults->object("k"), text("app"));
    EXPECT_TRUE(defaults->setIfUnchanged(text("b"), "k", text("app")));
    EXPECT_EQ(other->object("k"), text("b"));

    // No new value removes the key, under the same condition as any other write.
    EXPECT_TRUE(defaults->setIfUnchanged(std::nullopt, "k", text("b")));
    EXPECT_FALSE(defaults->object("k"));
}

// Several keys at once: all are written only while every expected value still holds, so a
// write another writer made to any one of them keeps all as they were.
TEST(UserDefaultsSetIfUnchangedTest, SeveralKeysAreWrittenOnlyTogetherOverTheExpectedValues) {
    testing::ScopedDataHome home;
    auto defaults = UserDefaults::suite("group.test.cas");
    auto other = UserDefaults::suite("group.test.cas");
    defaults->set(text("a1"), "a");
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>> values = {
        {"a", text("a2")}, {"b", text("b2")}};
    struct Case {
        const char* what;
        std::optional<PropertyListValue> expectedA, expectedB;
        bool written;
    };
    // The order matters: the two refused cases must leave a1 and an unset b behind for the third,
    // which writes a2 and b2 and so sets up the check after the loop.
    const Case cases[] = {
        {"a differs", text("a0"), std::nullopt, false},
        {"b is set, not unset", text("a1"), text("b0"), false},
        {"both hold", text("a1"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaults->setValuesIfUnchanged(values, {{"a", c.expectedA}, {"b", c.expectedB}}),
                  c.written)
            << c.what;
        EXPECT_EQ(other->object("a"), c.written ? text("a2") : text("a1")) << c.what;
        EXPECT_EQ(other->object("b"), c.written ? std::optional(text("b2")) : std::nullopt)
            << c.what;
    }
    other->set(text("widget"), "a");  // another writer comes first
    // b still holds the expected b2, but a does not, so the removal of b is refused as well.
    EXPECT_FALSE(defaults->setValuesIfUnchanged({{"a", text("a3")}, {"b", std::nullopt}},
                                                {{"a", text("a2")}, {"b", text("b2")}}));
    EXPECT_EQ(defaults->object("a"), text("widget"));
    EXPECT_EQ(defaults->object("b"), text("b2"));
}

TEST(UserDefaultsSetIfUnchangedTest, RacingProcessesLoseNoIncrement) {
    testing::ScopedDataHome home;
    // This temporary object is gone before the first fork, so each child opens its own connection
    // and inherits none.
    UserDefaults::suite("group.test.cas")->set(PropertyListValue(std::int64_t{0}), "n");
    constexpr int kProcesses = 4;
    constexpr int kIncrements = 50;
    for (int p = 0; p < kProcesses; ++p) {
        if (::fork() == 0) {
            auto defaults = UserDefaults::suite("group.test.cas");
            // The counter advances only when the write went through. After a refusal the loop
            // reads n again and retries with the fresh value.
            for (int i = 0; i < kIncrements;) {
                auto current = defaults->object("n");
                const auto next = PropertyListValue(*current->get<std::int64_t>() + 1);
                if (defaults->setIfUnchanged(next, "n", current)) ++i;
            }
            ::_exit(0);
        }
    }
    for (int p = 0; p < kProcesses; ++p) {
        int status = 0;
        ::wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 4 processes with 50 increments each must give 200; any overwritten increment would leave
    // less.
    EXPECT_EQ(UserDefaults::suite("group.test.cas")->object("n"),
              PropertyListValue(std::int64_t{kProcesses * kIncrements}));
}

}  // namespace
}  // namespace platform
