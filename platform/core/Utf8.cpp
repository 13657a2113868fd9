/*
 * Decodes UTF-8 one scalar at a time. The validating, counting and prefix functions are loops over
 * that one decoder, so they agree on what is well formed. They differ on bad input: validation
 * stops at once, while the other two step over a single byte and go on. No state is kept between
 * calls.
 */
#include "platform/core/Utf8.h"

namespace platform {

std::optional<Utf8Scalar> decodeUtf8(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return std::nullopt;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[offset + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Utf8Scalar{lead, 1};
    // The second byte's range depends on the lead: that alone rules out overlong forms,
    // surrogates and scalars past U+10FFFF.
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return std::nullopt;
    }
    // The offset is below the size here, so the subtraction cannot wrap, and the loop below stays
    // inside the text.
    if (text.size() - offset < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return std::nullopt;
        // Six payload bits per continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    return Utf8Scalar{value, length};
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto scalar = decodeUtf8(text, i);
        if (!scalar) return false;
        i += scalar->length;
    }
    return true;
}

std::size_t utf8PrefixLength(std::string_view text, std::size_t scalars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < scalars && i < text.size(); ++n) {
        const auto scalar = decodeUtf8(text, i);
        // Stepping one byte on failure keeps the loop moving: a truncated E2 82 counts as two.
        i += scalar ? scalar->length : 1;
    }
    return i;
}

std::size_t utf8ScalarCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto scalar = decodeUtf8(text, i);
        i += scalar ? scalar->length : 1;
    }
    return count;
}

}  // namespace platform
