#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// One Unicode scalar read from UTF-8 and the bytes it took (1...4).
struct Utf8Scalar {
    char32_t value;
    std::size_t length;
};

// The well-formed sequence starting at text[offset]; absent when the bytes there are an
// overlong form, a surrogate, past U+10FFFF, truncated, or offset is at or past the end.
std::optional<Utf8Scalar> decodeUtf8(std::string_view text, std::size_t offset);

// Whether all of the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// How many scalars the text holds, each ill-formed byte counting as one (as it would once
// replaced by U+FFFD).
std::size_t utf8ScalarCount(std::string_view text);

// How many bytes the first `scalars` scalars take, counted the same way; the whole size
// when the text holds fewer.
std::size_t utf8PrefixLength(std::string_view text, std::size_t scalars);

}  // namespace platform
