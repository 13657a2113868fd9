// Archives are read and written by the property-list layer's one binary reader and writer,
// which carry UIDs as {"CF$UID": n}; this layer only turns those into ArchiveUID and back,
// and holds archives to their own, shallower nesting bound.

#include "platform/archive/ArchivePropertyList.h"

#include <limits>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/PropertyList.h"

namespace platform::archive_plist {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr const char* kUIDKey = "CF$UID";
constexpr const char* kCorrupt = "The given data was not a valid property list.";
constexpr const char* kTooDeep = "The archive nests too deeply.";

[[noreturn]] void corrupt() {
    throw DecodingError::dataCorrupted(CodingErrorContext{{}, kCorrupt, nullptr});
}

[[noreturn]] void unwritable(const std::string& why) {
    throw EncodingError::invalidValue("ArchiveValue", CodingErrorContext{{}, why, nullptr});
}

// Containers at depth >= kMaximumDepth are refused; the property-list reader has already
// bounded the nesting far below what this recursion could not take.
ArchiveValue fromPropertyList(PropertyListValue&& value, int depth) {
    if (auto* dict = value.get<PropertyListDictionary>()) {
        if (dict->size() == 1) {
            const auto& [key, entry] = *dict->begin();
            const auto* number = entry.get<std::int64_t>();
            if (key == kUIDKey && number && *number >= 0)
                return ArchiveUID{static_cast<std::uint64_t>(*number)};
        }
        if (depth >= kMaximumDepth) corrupt();
        ArchiveDictionary result;
        for (auto& [key, entry] : *dict)
            result.emplace(key, fromPropertyList(std::move(entry), depth + 1));
        return result;
    }
    if (auto* array = value.get<PropertyListArray>()) {
        if (depth >= kMaximumDepth) corrupt();
        ArchiveArray result;
        result.reserve(array->size());
        for (auto& element : *array)
            result.push_back(fromPropertyList(std::move(element), depth + 1));
        return result;
    }
    if (auto* text = value.get<std::string>()) return std::move(*text);
    if (auto* data = value.get<Data>()) return std::move(*data);
    if (const auto* flag = value.get<bool>()) return *flag;
    if (const auto* integer = value.get<std::int64_t>()) return *integer;
    if (const auto* real = value.get<double>()) return *real;
    return *value.get<Date>();
}

PropertyListValue toPropertyList(const ArchiveValue& value, int depth) {
    if (const auto* uid = value.get<ArchiveUID>()) {
        if (uid->value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            unwritable("The UID is too large.");
        }
        return PropertyListDictionary{{kUIDKey, static_cast<std::int64_t>(uid->value)}};
    }
    if (const auto* dict = value.get<ArchiveDictionary>()) {
        if (depth >= kMaximumDepth) unwritable(kTooDeep);
        PropertyListDictionary result;
        for (const auto& [key, entry] : *dict)
            result.emplace(key, toPropertyList(entry, depth + 1));
        return result;
    }
    if (const auto* array = value.get<ArchiveArray>()) {
        if (depth >= kMaximumDepth) unwritable(kTooDeep);
        PropertyListArray result;
        result.reserve(array->size());
        for (const auto& element : *array) result.push_back(toPropertyList(element, depth + 1));
        return result;
    }
    return std::visit(
        [](const auto& scalar) -> PropertyListValue {
            using T = std::decay_t<decltype(scalar)>;
            if constexpr (std::is_same_v<T, ArchiveUID> || std::is_same_v<T, ArchiveArray> ||
                          std::is_same_v<T, ArchiveDictionary>) {
                return {};  // handled above
            } else {
                return PropertyListValue(scalar);
            }
        },
        value.storage());
}

}  // namespace

ArchiveValue readBinary(const Data& data) {
    // Archives are binary only; the XML form is not read here.
    if (data.size() < kBinaryMagic.size() ||
        data.stringView().substr(0, kBinaryMagic.size()) != kBinaryMagic) {
        corrupt();
    }
    return fromPropertyList(PropertyListSerialization::propertyListKeepingUIDs(data), 0);
}

Data writeBinary(const ArchiveValue& value) {
    return PropertyListSerialization::binaryDataKeepingUIDs(toPropertyList(value, 0));
}

}  // namespace platform::archive_plist
