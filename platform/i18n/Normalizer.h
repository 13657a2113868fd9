#pragma once

#include <string_view>

namespace platform {

// Whether two texts are canonically equivalent Unicode (the platform's text equality): a
// precomposed "é" equals "e" followed by a combining acute accent. Bytes that are not
// well-formed UTF-8 are compared as bytes, so two different malformed texts never equal
// each other. Any thread.
bool canonicallyEquivalent(std::string_view left, std::string_view right);

}  // namespace platform
