#pragma once

#include <string>
#include <string_view>

namespace platform {

struct XmlEscapeOptions {
    // Also write " and ' as references, for attribute values.
    bool quotes = false;
    // Leave out the control characters XML 1.0 cannot hold (all below U+0020 but tab,
    // line feed and carriage return) instead of copying them.
    bool dropControlCharacters = false;
};

// Appends the text with &, < and > (and what the options add) written as entity
// references; every other byte is copied as it is.
void appendXmlEscaped(std::string& out, std::string_view text, XmlEscapeOptions options = {});

}  // namespace platform
