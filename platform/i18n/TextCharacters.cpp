/*
 * Decodes only the scalar on each side of the byte and judges by their ICU grapheme break classes,
 * so the cost does not grow with the text.
 */
#include "platform/i18n/TextCharacters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// A scalar is at most four bytes, so its neighbour lies in a window of four.
constexpr std::size_t kMaxScalarBytes = 4;

int32_t clusterBreak(UChar32 scalar) {
    // U8_NEXT and U8_PREV yield a negative scalar for malformed bytes.
    return scalar < 0 ? U_GCB_OTHER : u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK);
}

}  // namespace

bool isStandaloneCharacter(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return false;
    if (offset + 1 < text.size()) {
        const std::string_view after = text.substr(offset + 1, kMaxScalarBytes);
        const auto* bytes = reinterpret_cast<const uint8_t*>(after.data());
        int32_t i = 0;
        UChar32 next = 0;
        U8_NEXT(bytes, i, static_cast<int32_t>(after.size()), next);
        const int32_t kind = clusterBreak(next);
        // For "e" followed by CC 81 (U+0301), the class is Extend and the answer is false.
        if (kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK) return false;
    }
    if (offset > 0) {
        // The minimum keeps the unsigned subtraction from wrapping: offset 2 gives start 0.
        const std::size_t start = offset - std::min(offset, kMaxScalarBytes);
        const std::string_view before = text.substr(start, offset - start);
        const auto* bytes = reinterpret_cast<const uint8_t*>(before.data());
        auto i = static_cast<int32_t>(before.size());
        UChar32 previous = 0;
        // Reads backwards from the window's end, so a window that opens inside an earlier scalar
        // does no harm.
        U8_PREV(bytes, 0, i, previous);
        if (clusterBreak(previous) == U_GCB_PREPEND) return false;
    }
    return true;
}

}  // namespace platform
