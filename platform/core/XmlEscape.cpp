/*
 * Copies text byte by byte onto the end of a string, replacing XML's special characters with
 * entity references as the options ask.
 */
#include "platform/core/XmlEscape.h"

namespace platform {

void appendXmlEscaped(std::string& out, std::string_view text, XmlEscapeOptions options) {
    // A lower bound only: each reference is longer than the character it replaces.
    out.reserve(out.size() + text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += options.quotes ? "&quot;" : "\"";
                break;
            case '\'':
                out += options.quotes ? "&apos;" : "'";
                break;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed, and
                // non-ASCII text would be dropped.
                if (options.dropControlCharacters && static_cast<unsigned char>(c) < 0x20 &&
                    c != '\t' && c != '\n' && c != '\r') {
                    break;
                }
                out.push_back(c);
        }
    }
}

}  // namespace platform
