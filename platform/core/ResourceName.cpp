/*
 * Walks the name from slash to slash and refuses it at the first bad part; a leading, trailing or
 * doubled slash shows up as an empty part.
 */
#include "platform/core/ResourceName.h"

namespace platform {

bool isSafeResourceName(std::string_view name) {
    if (name.empty() || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace platform
