/*
 * Renders single coding keys and whole paths as the text that error contexts print.
 */
#include "platform/coding/CodingKey.h"

namespace platform {

std::string CodingKey::description() const {
    // The integer value picks the prefix: index(3) gives _JSONKey(stringValue: "Index 3",
    // intValue: 3), while a named key gives CodingKeys with nil.
    std::string text = intValue ? "_JSONKey(stringValue: \"" : "CodingKeys(stringValue: \"";
    text += stringValue;
    text += "\", intValue: ";
    text += intValue ? std::to_string(*intValue) : std::string("nil");
    text += ")";
    return text;
}

std::string describe(const CodingPath& path) {
    std::string text = "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The separator precedes every key but the first, so an empty path gives [].
        if (i > 0) text += ", ";
        text += path[i].description();
    }
    text += "]";
    return text;
}

}  // namespace platform
