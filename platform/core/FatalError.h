#pragma once

#include <string_view>

#include "platform/core/SourceLocation.h"

namespace platform {

// The fatal stop: reports "Fatal error", the message, the source file (without its
// extension) and the line on standard error, then aborts. Never returns.
[[noreturn]] void fatalError(std::string_view message = "",
                             SourceLocation location = SourceLocation::current());

// The same stop with an explicit file and line, for callers that pass their own position.
[[noreturn]] void fatalError(std::string_view message, std::string_view file, unsigned line);

// "Sources/Foo/Window.cpp" -> "Window".
std::string_view fileStem(std::string_view path);

}  // namespace platform
