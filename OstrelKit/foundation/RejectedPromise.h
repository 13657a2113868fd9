#pragma once

#include <exception>
#include <functional>
#include <string>

namespace ostrel {

// Where rejections that no promise handler catches end up: one block for the whole
// process, absent (empty) until the app sets it. Reads and writes are atomic, so it may be
// replaced while promises on other threads consult it.
class RejectedPromise {
  public:
    using FallbackCatchBlock =
        std::function<void(const std::string& purpose, std::exception_ptr error)>;

    RejectedPromise() = delete;

    static FallbackCatchBlock fallbackCatchBlock();
    static void setFallbackCatchBlock(FallbackCatchBlock block);
};

}  // namespace ostrel
