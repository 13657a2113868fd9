#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace platform {

class PropertyListValue;
using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue>;

// One property-list value: boolean, integer, real, text, data, date, array or dictionary.
// Integers and reals are both numbers, as the platform's NSNumber is; a boolean is not.
class PropertyListValue {
public:
    enum class Type { boolean, integer, real, string, data, date, array, dictionary };
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Date,
                                 PropertyListArray, PropertyListDictionary>;

    PropertyListValue() : storage_(PropertyListDictionary{}) {}
    PropertyListValue(bool value) : storage_(value) {}                  // NOLINT
    PropertyListValue(std::int64_t value) : storage_(value) {}          // NOLINT
    PropertyListValue(int value) : storage_(std::int64_t{value}) {}     // NOLINT
    PropertyListValue(double value) : storage_(value) {}                // NOLINT
    PropertyListValue(std::string value) : storage_(std::move(value)) {}  // NOLINT
    PropertyListValue(const char* value) : storage_(std::string(value)) {}  // NOLINT
    PropertyListValue(Data value) : storage_(std::move(value)) {}       // NOLINT
    PropertyListValue(Date value) : storage_(value) {}                  // NOLINT
    PropertyListValue(PropertyListArray value) : storage_(std::move(value)) {}       // NOLINT
    PropertyListValue(PropertyListDictionary value) : storage_(std::move(value)) {}  // NOLINT

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNumber() const { return type() == Type::integer || type() == Type::real; }

    template <class T>
    const T* get() const {
        return std::get_if<T>(&storage_);
    }
    template <class T>
    T* get() {
        return std::get_if<T>(&storage_);
    }
    const Storage& storage() const { return storage_; }

    bool operator==(const PropertyListValue& other) const { return storage_ == other.storage_; }

private:
    Storage storage_;
};

enum class PropertyListFormat { xml, binary };

// Reading and writing whole property lists. Input comes from storage any process can
// write, so reading bounds the nesting depth before the bytes reach the parser.
class PropertyListSerialization {
public:
    // Deeper nesting than this is refused as corrupt.
    static constexpr int kMaximumDepth = 512;

    // Throws DecodingError (dataCorrupted) on bytes that are not a property list.
    static PropertyListValue propertyList(const Data& data,
                                          PropertyListFormat* formatOut = nullptr);
    // The same for keyed archives: a binary UID object reads as the one-entry dictionary
    // {"CF$UID": n}, the form XML archives spell it in (propertyList refuses UIDs).
    static PropertyListValue propertyListKeepingUIDs(const Data& data,
                                                     PropertyListFormat* formatOut = nullptr);
    // Throws EncodingError on a value that cannot be written (a non-finite real in XML).
    static Data data(const PropertyListValue& value, PropertyListFormat format);
    // The binary form for keyed archives, the inverse of propertyListKeepingUIDs: each
    // dictionary {"CF$UID": n} with n >= 0 is written as a UID object.
    static Data binaryDataKeepingUIDs(const PropertyListValue& value);
};

}  // namespace platform
