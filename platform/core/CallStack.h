#pragma once

#include <string>
#include <vector>

namespace platform {

// The calling thread's stack, innermost frame first, one text per frame as glibc's
// backtrace_symbols writes it ("binary(function+0x1c) [0x55d0c0a1b2c3]"); this function's
// own frame is left out. Empty when the symbols cannot be had. Safe from any thread.
std::vector<std::string> callStackSymbols();

}  // namespace platform
