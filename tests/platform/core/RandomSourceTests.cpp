/*
 * Checks that a seed makes the drawn numbers repeatable and that both bounds can be drawn.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/RandomSource.h"

namespace platform {
namespace {

TEST(RandomSourceTest, ASeedFixesTheSequenceAndEveryValueCanCome) {
    RandomSource::setSeed(42);
    std::vector<std::int64_t> first;
    std::set<std::int64_t> seen;
    for (int i = 0; i < 500; ++i) {
        first.push_back(RandomSource::uniform(1, 11));
        EXPECT_GE(first.back(), 1);
        EXPECT_LE(first.back(), 11);
        seen.insert(first.back());
    }
    // With 500 draws over 11 values, a missing one points to a wrong range.
    EXPECT_EQ(seen.size(), 11u);
    RandomSource::setSeed(42);
    for (std::int64_t expected : first) EXPECT_EQ(RandomSource::uniform(1, 11), expected);
    EXPECT_EQ(RandomSource::uniform(5, 5), 5);
    // An upper bound below the lower one yields the lower.
    EXPECT_EQ(RandomSource::uniform(5, 2), 5);
    // The seed is shared state, so it is cleared for later tests.
    RandomSource::setSeed(std::nullopt);
}

}  // namespace
}  // namespace platform
