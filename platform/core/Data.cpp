/*
 * Converts a byte buffer to standard padded base64 text and back. Both directions pack three bytes
 * into a 24-bit number and view it as four 6-bit values, so the alphabet string and sextet() must
 * stay exact inverses of each other.
 */
#include "platform/core/Data.h"

#include <array>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Data::base64EncodedString() const {
    std::string out;
    out.reserve((bytes_.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i instead of subtracting from size() keeps an empty or one-byte buffer from
    // wrapping the unsigned arithmetic.
    for (; i + 2 < bytes_.size(); i += 3) {
        const unsigned n = (bytes_[i] << 16) | (bytes_[i + 1] << 8) | bytes_[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One leftover byte gives two characters and "==", two give three and "=". The bytes 4D 61
    // make n = 0x4D6100, whose sextets 19, 22, 4 are written "TWE=".
    if (const std::size_t rest = bytes_.size() - i; rest > 0) {
        unsigned n = bytes_[i] << 16;
        if (rest == 2) n |= bytes_[i + 1] << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Strict: whitespace, missing padding and characters outside the alphabet all fail, while empty
// text succeeds with empty data. out is assigned only after the last group decodes, so a failure
// leaves it untouched.
bool Data::fromBase64(std::string_view text, Data& out) {
    if (text.size() % 4 != 0) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::array<int, 4> v{};
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding counts only in the last two places of the final group. Once one '=' is seen,
            // any other character fails, so "AB=C" is rejected.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                v[j] = 0;
                ++padding;
            } else if (padding > 0 || (v[j] = sextet(c)) < 0) {
                return false;
            }
        }
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        bytes.push_back(static_cast<std::uint8_t>(n >> 16));
        // Each '=' drops one byte from the end: "TWE=" yields 4D 61 and not the third, zero byte.
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(n));
    }
    out = Data(std::move(bytes));
    return true;
}

}  // namespace platform
