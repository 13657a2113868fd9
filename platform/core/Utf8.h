#pragma once

#include <string_view>

namespace platform {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
// past U+10FFFF, no truncated sequence.
bool isValidUtf8(std::string_view text);

}  // namespace platform
