/*
 * Escapes and restores URL text byte by byte. Both encoders share one loop and differ only in the
 * test for bytes that may stay, which for the named sets is built up from smaller character
 * classes. Those classes hold ASCII alone, so each byte of a longer UTF-8 character gets its own
 * escape: "é" becomes "%C3%A9".
 */
#include "platform/core/PercentEncoding.h"

#include "platform/core/Utf8.h"

namespace platform {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

bool isPathCharacter(unsigned char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@';
}

bool isAllowed(unsigned char c, URLCharacterSet set) {
    switch (set) {
        case URLCharacterSet::urlHostAllowed:
            return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '[' || c == ']';
        case URLCharacterSet::urlPathAllowed:
            return isPathCharacter(c) || c == '/';
        case URLCharacterSet::urlQueryAllowed:
        case URLCharacterSet::urlFragmentAllowed:
            return isPathCharacter(c) || c == '/' || c == '?';
        case URLCharacterSet::urlQueryItemAllowed:
            // The three are sub-delimiters and so pass as path characters; they have to be taken
            // out again here.
            return (isPathCharacter(c) || c == '/' || c == '?') && c != '&' && c != '=' && c != '+';
    }
    return false;
}

// Accepts both cases, though the encoder writes upper case; -1 marks a character that is no hex
// digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

template <class Allowed>
std::string percentEncoded(std::string_view text, Allowed allowed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char ch : text) {
        // Unsigned, because a negative char would shift to an index outside the hex table.
        auto c = static_cast<unsigned char>(ch);
        if (allowed(c)) {
            result += ch;
        } else {
            result += '%';
            // High half first: '/' is 0x2F and gives "%2F".
            result += kHex[c >> 4];
            result += kHex[c & 0xF];
        }
    }
    return result;
}

}  // namespace

std::string addingPercentEncoding(std::string_view text, URLCharacterSet allowed) {
    return percentEncoded(text, [allowed](unsigned char c) { return isAllowed(c, allowed); });
}

std::string addingPercentEncoding(std::string_view text, bool (*allowed)(unsigned char)) {
    return percentEncoded(text, allowed);
}

std::optional<std::string> removingPercentEncoding(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // An escape needs three characters, so a text ending in "%4" is refused before the reads
        // below.
        if (text.size() - i < 3) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        result += static_cast<char>(high * 16 + low);
        // The loop's own step moves past the third character.
        i += 2;
    }
    // Checked once at the end, since a character may span several escapes; "%C3" alone is refused.
    if (!isValidUtf8(result)) return std::nullopt;
    return result;
}

}  // namespace platform
