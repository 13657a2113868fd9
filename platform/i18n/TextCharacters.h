#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Whether the ASCII byte at `offset` is a character of its own (an extended grapheme
// cluster of one scalar) within the text: no combining mark, joiner or spacing mark follows
// it and no prepended concatenation mark precedes it. Bytes beside it that are not UTF-8
// join nothing. Any thread.
bool isStandaloneCharacter(std::string_view text, std::size_t offset);

}  // namespace platform
