#include "platform/core/CallStack.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Deep enough for any stack the history log is asked about; deeper frames are cut off.
constexpr int kMaximumFrames = 128;

}  // namespace

std::vector<std::string> callStackSymbols() {
    std::array<void*, kMaximumFrames> frames{};
    const int count = backtrace(frames.data(), kMaximumFrames);
    if (count <= 1) return {};
    const std::unique_ptr<char*, decltype(&std::free)> symbols(
        backtrace_symbols(frames.data(), count), &std::free);
    if (!symbols) return {};
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(count - 1));
    for (int i = 1; i < count; ++i) result.emplace_back(symbols.get()[i]);
    return result;
}

}  // namespace platform
