#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces every occurrence of needle in text, left to right; replaced text is not searched
// again. An empty needle changes nothing.
inline void replaceAll(std::string& text, std::string_view needle, std::string_view replacement) {
    if (needle.empty()) return;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + replacement.size())) {
        text.replace(at, needle.size(), replacement);
    }
}

}  // namespace platform
