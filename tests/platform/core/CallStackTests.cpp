#include <gtest/gtest.h>

#include <cstddef>

#include "platform/core/CallStack.h"

namespace platform {
namespace {

// Each level adds one frame; the barrier keeps the calls from becoming jumps.
[[gnu::noinline]] std::size_t depthBelow(int levels) {
    if (levels == 0) return callStackSymbols().size();
    const std::size_t depth = depthBelow(levels - 1);
    asm volatile("" ::: "memory");
    return depth;
}

TEST(CallStackTest, OneTextPerFrameOfTheCallingThread) {
    const auto symbols = callStackSymbols();
    ASSERT_FALSE(symbols.empty());
    for (const auto& symbol : symbols) EXPECT_FALSE(symbol.empty());
    EXPECT_EQ(depthBelow(3), depthBelow(0) + 3);
}

}  // namespace
}  // namespace platform
