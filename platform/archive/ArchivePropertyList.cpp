// Archives are read and written by the property-list layer's one binary reader and writer;
// this layer holds them to their own, shallower nesting bound.

#include "platform/archive/ArchivePropertyList.h"

#include <string_view>

#include "platform/coding/CodingErrors.h"

namespace platform::archive_plist {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr const char* kCorrupt = "The given data was not a valid property list.";
constexpr const char* kTooDeep = "The archive nests too deeply.";

[[noreturn]] void corrupt() {
    throw DecodingError::dataCorrupted(CodingErrorContext{{}, kCorrupt, nullptr});
}

[[noreturn]] void unwritable(const std::string& why) {
    throw EncodingError::invalidValue("PropertyListValue", CodingErrorContext{{}, why, nullptr});
}

// Whether a container sits at depth kMaximumDepth or deeper. The property-list reader
// and writer bound the nesting far below what this recursion could not take.
bool nestsTooDeep(const PropertyListValue& value, int depth) {
    if (const auto* dict = value.get<PropertyListDictionary>()) {
        if (depth >= kMaximumDepth) return true;
        for (const auto& [key, entry] : *dict) {
            if (nestsTooDeep(entry, depth + 1)) return true;
        }
    } else if (const auto* array = value.get<PropertyListArray>()) {
        if (depth >= kMaximumDepth) return true;
        for (const auto& element : *array) {
            if (nestsTooDeep(element, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace

PropertyListValue readBinary(const Data& data) {
    // Archives are binary only; the XML form is not read here.
    if (data.size() < kBinaryMagic.size() ||
        data.stringView().substr(0, kBinaryMagic.size()) != kBinaryMagic) {
        corrupt();
    }
    PropertyListValue value = PropertyListSerialization::propertyListKeepingUIDs(data);
    if (nestsTooDeep(value, 0)) corrupt();
    return value;
}

Data writeBinary(const PropertyListValue& value) {
    if (nestsTooDeep(value, 0)) unwritable(kTooDeep);
    return PropertyListSerialization::data(value, PropertyListFormat::binary);
}

}  // namespace platform::archive_plist
