/*
 * Filters a byte stream one byte at a time on its way to another buffer. No put area is set, so
 * single characters arrive through `overflow` and blocks through `xsputn`; both end in `put`,
 * which keeps at most one byte between calls.
 */
#include "OstrelApp/TerminalText.h"

#include <cstdio>

namespace ostrel::app {

namespace {

constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;
constexpr unsigned char kDelete = 0x7F;

bool isC0Control(unsigned char byte) {
    return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == kDelete;
}

}  // namespace

TerminalText::~TerminalText() {
    // A text that ends in a lone 0xC2 still gets that byte out.
    if (pendingLead_) target_->sputc(static_cast<char>(kC1Lead));
}

bool TerminalText::putText(const char* text) {
    for (; *text; ++text)
        if (target_->sputc(*text) == traits_type::eof()) return false;
    return true;
}

bool TerminalText::put(unsigned char byte) {
    // Asked for each byte, so escaping can change in midstream; a lead byte held from before goes
    // out first to keep the order.
    if (active_ && !active_()) {
        if (pendingLead_) {
            pendingLead_ = false;
            if (target_->sputc(static_cast<char>(kC1Lead)) == traits_type::eof()) return false;
        }
        return target_->sputc(static_cast<char>(byte)) != traits_type::eof();
    }
    char escaped[8];
    if (pendingLead_) {
        pendingLead_ = false;
        if (byte >= kC1First && byte <= kC1Last) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            return putText(escaped);
        }
        if (target_->sputc(static_cast<char>(kC1Lead)) == traits_type::eof()) return false;
    }
    if (byte == kC1Lead) {
        pendingLead_ = true;
        return true;
    }
    if (isC0Control(byte)) {
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        return putText(escaped);
    }
    return target_->sputc(static_cast<char>(byte)) != traits_type::eof();
}

TerminalText::int_type TerminalText::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    return put(static_cast<unsigned char>(traits_type::to_char_type(character)))
               ? character
               : traits_type::eof();
}

// A short count tells the stream that the target refused a byte.
std::streamsize TerminalText::xsputn(const char* text, std::streamsize count) {
    std::streamsize written = 0;
    while (written < count && put(static_cast<unsigned char>(text[written]))) ++written;
    return written;
}

int TerminalText::sync() { return target_->pubsync(); }

}  // namespace ostrel::app
