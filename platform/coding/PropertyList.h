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

// A reference from one object of a keyed archive to another, by its index in the
// archive's object list; the binary form has a type of its own for it.
struct PropertyListUID {
    std::uint64_t value = 0;
    bool operator==(const PropertyListUID&) const = default;
};

class PropertyListValue;
using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue>;

// One property-list value: boolean, integer, real, text, data, date, array, dictionary, or
// the UID of keyed archives. Integers and reals are both numbers, as the platform's
// NSNumber is; a boolean is not.
class PropertyListValue {
  public:
    enum class Type { boolean, integer, real, string, data, date, array, dictionary, uid };
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Date,
                                 PropertyListArray, PropertyListDictionary, PropertyListUID>;

    PropertyListValue() : storage_(PropertyListDictionary{}) {}
    PropertyListValue(bool value) : storage_(value) {}                               // NOLINT
    PropertyListValue(std::int64_t value) : storage_(value) {}                       // NOLINT
    PropertyListValue(int value) : storage_(std::int64_t{value}) {}                  // NOLINT
    PropertyListValue(double value) : storage_(value) {}                             // NOLINT
    PropertyListValue(std::string value) : storage_(std::move(value)) {}             // NOLINT
    PropertyListValue(const char* value) : storage_(std::string(value)) {}           // NOLINT
    PropertyListValue(Data value) : storage_(std::move(value)) {}                    // NOLINT
    PropertyListValue(Date value) : storage_(value) {}                               // NOLINT
    PropertyListValue(PropertyListArray value) : storage_(std::move(value)) {}       // NOLINT
    PropertyListValue(PropertyListDictionary value) : storage_(std::move(value)) {}  // NOLINT
    PropertyListValue(PropertyListUID value) : storage_(value) {}                    // NOLINT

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
    // The same for keyed archives: a binary UID object reads as a PropertyListUID
    // (propertyList refuses UIDs; XML has no UID type, so there it stays the dictionary
    // {"CF$UID": n} it is spelt as).
    static PropertyListValue propertyListKeepingUIDs(const Data& data,
                                                     PropertyListFormat* formatOut = nullptr);
    // Throws EncodingError on a value that cannot be written (a non-finite real in XML).
    // A UID is a UID object in the binary form and the dictionary {"CF$UID": n} in XML.
    static Data data(const PropertyListValue& value, PropertyListFormat format);
};

}  // namespace platform
