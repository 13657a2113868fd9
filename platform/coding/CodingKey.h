#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A key of a keyed container, or the position of an element of an unkeyed one.
struct CodingKey {
    std::string stringValue;
    std::optional<int> intValue;

    CodingKey(const char* key) : stringValue(key) {}         // NOLINT: keys are written as literals
    CodingKey(std::string_view key) : stringValue(key) {}    // NOLINT
    CodingKey(const std::string& key) : stringValue(key) {}  // NOLINT
    // The key of the element at an index of an unkeyed container: "Index 3".
    static CodingKey index(int i) {
        CodingKey key("Index " + std::to_string(i));
        key.intValue = i;
        return key;
    }
    // The key of a superclass's coding: "super".
    static CodingKey superKey() { return CodingKey("super"); }

    bool operator==(const CodingKey& other) const { return stringValue == other.stringValue; }
    // The platform's textual form: CodingKeys(stringValue: "name", intValue: nil).
    std::string description() const;
};

using CodingPath = std::vector<CodingKey>;
using UserInfo = std::map<std::string, std::any>;

// "[CodingKeys(stringValue: \"a\", intValue: nil), ...]".
std::string describe(const CodingPath& path);

}  // namespace platform
