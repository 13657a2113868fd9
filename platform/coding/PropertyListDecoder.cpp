/*
 * Parses property-list bytes into one tree of PropertyListValue and lets a value decode itself by
 * walking that tree. decodeValue puts the tree behind a shared pointer, and decodeGenericValue
 * either copies a date or data straight out or hands the slot a PlistDecoder. That decoder gives
 * out keyed, unkeyed or single-value containers, which read scalars through the decode helpers and
 * come back to decodeGenericValue for nested values. Decoders and containers hold references into
 * the tree, kept alive by the shared root they carry, and a reference to the caller's UserInfo,
 * which has to outlive them.
 */
#include "platform/coding/PropertyListDecoder.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/coding/CodingErrors.h"

namespace platform {

namespace {

// The text that reads as nil; it has to stay equal to the text the encoder writes for nil.
constexpr const char* kNullText = "$null";
constexpr const char* kAtEnd = "Unkeyed container is at end.";
constexpr const char* kKeyedTypeName = "Dictionary<String, Any>";
constexpr const char* kUnkeyedTypeName = "Array<Any>";

using Root = std::shared_ptr<const PropertyListValue>;

// Never destroyed: work on queues may still decode while the process exits.
const PropertyListValue& nullValue() {
    // The object is allocated once and never deleted, so a decoder may keep a reference to it
    // without a root that owns it.
    static const auto& value = *new PropertyListValue(kNullText);
    return value;
}

// A null is an ordinary string value, so code that reads a string has to test for this first or it
// would return the marker as text.
bool isNull(const PropertyListValue& value) {
    const auto* text = value.get<std::string>();
    return text && *text == kNullText;
}

// How a found value is named in type-mismatch texts.
std::string describeKind(const PropertyListValue& value) {
    switch (value.type()) {
        case PropertyListValue::Type::boolean:
        case PropertyListValue::Type::integer:
        case PropertyListValue::Type::real:
            return "a number";
        case PropertyListValue::Type::string:
        case PropertyListValue::Type::data:
            return "a string/data";
        case PropertyListValue::Type::date:
            return "a date";
        case PropertyListValue::Type::array:
            return "an array";
        case PropertyListValue::Type::dictionary:
            return "a dictionary";
        case PropertyListValue::Type::uid:
            break;
    }
    return "a value";
}

CodingPath appended(CodingPath path, const CodingKey& key) {
    path.push_back(key);
    return path;
}

// Reports nil apart from a wrong type: the text "$null" where a number is expected gives
// valueNotFound, while "abc" gives typeMismatch. Being noreturn, it lets callers use the pointer
// they just tested without an else branch.
[[noreturn]] void throwTypeMismatch(const std::string& typeName, const PropertyListValue& found,
                                    const CodingPath& path) {
    if (isNull(found)) {
        throw DecodingError::valueNotFound(
            typeName, {path, "Expected " + typeName + " value but found null instead.", nullptr});
    }
    throw DecodingError::typeMismatch(
        typeName,
        {path, "Expected to decode " + typeName + " but found " + describeKind(found) + " instead.",
         nullptr});
}

// Needs an integer or real value, since the double is dereferenced unchecked; decodeNumber has
// rejected other kinds before it calls this. The shortest exact form of a double takes at most 24
// characters, so the buffer is large enough.
std::string numberText(const PropertyListValue& value) {
    if (const auto* i = value.get<std::int64_t>()) return std::to_string(*i);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value.get<double>());
    return std::string(buffer, result.ptr);
}

// Converts a plist integer or real to T without changing it silently, except that floating-point
// targets may round. For an integer T, an integer is compared with T's limits and a real has to be
// whole as well. A number that fails is dataCorrupted rather than typeMismatch, because its kind
// was right.
template <class T>
void decodeNumber(const PropertyListValue& value, T& out, const CodingPath& path) {
    const std::string typeName = codingTypeName<T>();
    auto doesNotFit = [&]() -> DecodingError {
        return DecodingError::dataCorrupted({path,
                                             "Parsed property list number <" + numberText(value) +
                                                 "> does not fit in " + typeName + ".",
                                             nullptr});
    };
    const auto* integer = value.get<std::int64_t>();
    const auto* real = value.get<double>();
    if (!integer && !real) throwTypeMismatch(typeName, value, path);
    if constexpr (std::is_floating_point_v<T>) {
        // Integers above 2^53 may round here: 9007199254740993 becomes 9007199254740992.
        const double d = integer ? static_cast<double>(*integer) : *real;
        if constexpr (std::is_same_v<T, float>) {
            // Infinity and NaN pass through, as float has them too; a finite 1e39 is refused,
            // since it is above float's maximum of about 3.4e38.
            if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
                throw doesNotFit();
        }
        out = static_cast<T>(d);
    } else if (integer) {
        if constexpr (std::is_signed_v<T>) {
            if (*integer < std::numeric_limits<T>::min() ||
                *integer > std::numeric_limits<T>::max()) {
                throw doesNotFit();
            }
        } else {
            // The sign is tested before the cast: -1 would turn into 2^64 - 1, which a 64-bit T
            // would accept.
            if (*integer < 0 ||
                static_cast<std::uint64_t>(*integer) > std::numeric_limits<T>::max()) {
                throw doesNotFit();
            }
        }
        out = static_cast<T>(*integer);
    } else {
        // A real fits only when it is whole and within the type; 2^63 itself is outside.
        const double d = *real;
        // The minimum is 0 or a negative power of two and so exact as a double. The maximum of a
        // 64-bit type is not, hence the exclusive bound 2^digits: for an 8-bit signed T that is
        // 2^7 = 128, so 127.0 passes and 128.0 does not.
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double highExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well. 2.0 passes the whole-number test, 2.5 does not.
        if (!(d >= low && d < highExclusive) || std::trunc(d) != d) throw doesNotFit();
        out = static_cast<T>(d);
    }
}

void decodeBool(const PropertyListValue& value, bool& out, const CodingPath& path) {
    const auto* b = value.get<bool>();
    if (!b) throwTypeMismatch("Bool", value, path);
    out = *b;
}

void decodeString(const PropertyListValue& value, std::string& out, const CodingPath& path) {
    const auto* text = value.get<std::string>();
    // The marker text is a string too; without the second test a nil would decode as "$null".
    if (!text || isNull(value)) throwTypeMismatch("String", value, path);
    out = *text;
}

// Chosen over the template below when the target is bool, so such targets do not reach
// decodeNumber, which would look for a number.
void decodePrimitiveValue(const PropertyListValue& value, bool& out, const CodingPath& path) {
    decodeBool(value, out, path);
}
template <class T>
void decodePrimitiveValue(const PropertyListValue& value, T& out, const CodingPath& path) {
    decodeNumber(value, out, path);
}

void decodeGenericValue(const Root& root, const PropertyListValue& value, DecodableSlot& slot,
                        const CodingPath& path, const UserInfo& userInfo);

// A view of one value in the tree. It keeps no position and checks nothing until a container is
// asked for, so several containers may be taken from the same decoder.
class PlistDecoder final : public Decoder {
  public:
    PlistDecoder(Root root, const PropertyListValue& value, CodingPath path,
                 const UserInfo& userInfo)
        : root_(std::move(root)), value_(value), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }
    const UserInfo& userInfo() const override { return userInfo_; }
    std::shared_ptr<KeyedDecodingContainer> container() override;
    std::shared_ptr<UnkeyedDecodingContainer> unkeyedContainer() override;
    std::shared_ptr<SingleValueDecodingContainer> singleValueContainer() override;

  private:
    Root root_;
    const PropertyListValue& value_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

// Reads a dictionary's values by key, in whatever order the caller asks. Errors about a value
// carry this path plus its key; a missing key is reported with the container's own path and the
// key beside it.
class PlistKeyedContainer final : public KeyedDecodingContainer {
  public:
    PlistKeyedContainer(Root root, const PropertyListDictionary& dict, CodingPath path,
                        const UserInfo& userInfo)
        : root_(std::move(root)), dict_(dict), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }
    std::vector<CodingKey> allKeys() const override {
        std::vector<CodingKey> keys;
        keys.reserve(dict_.size());
        for (const auto& entry : dict_) keys.emplace_back(entry.first);
        return keys;
    }
    bool contains(const CodingKey& key) const override { return dict_.count(key.stringValue) > 0; }

    // Throws keyNotFound for an absent key; callers that allow absence ask contains() first.
    bool decodeNil(const CodingKey& key) override { return isNull(entry(key)); }
#define X(T)                                                         \
    void decodePrimitive(T& out, const CodingKey& key) override {    \
        decodePrimitiveValue(entry(key), out, appended(path_, key)); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out, const CodingKey& key) override {
        decodeString(entry(key), out, appended(path_, key));
    }
    void decodeGeneric(DecodableSlot& slot, const CodingKey& key) override {
        decodeGenericValue(root_, entry(key), slot, appended(path_, key), userInfo_);
    }

    std::shared_ptr<KeyedDecodingContainer> nestedContainer(const CodingKey& key) override {
        const PropertyListValue& value = nestedEntry(key, "KeyedDecodingContainer<CodingKeys>");
        // The decoder is a temporary; the container it returns has its own root pointer and path
        // and refers to the tree, not to the decoder.
        return PlistDecoder(root_, value, appended(path_, key), userInfo_).container();
    }
    std::shared_ptr<UnkeyedDecodingContainer> nestedUnkeyedContainer(
        const CodingKey& key) override {
        const PropertyListValue& value = nestedEntry(key, "UnkeyedDecodingContainer");
        return PlistDecoder(root_, value, appended(path_, key), userInfo_).unkeyedContainer();
    }
    std::shared_ptr<Decoder> superDecoder() override { return superDecoder(CodingKey::superKey()); }
    std::shared_ptr<Decoder> superDecoder(const CodingKey& key) override {
        const auto it = dict_.find(key.stringValue);
        // A missing key is not an error here: the caller gets a decoder on the null value, and the
        // failure, if any, comes when it asks that decoder for a keyed or unkeyed container.
        const PropertyListValue& value = it == dict_.end() ? nullValue() : it->second;
        return std::make_shared<PlistDecoder>(root_, value, appended(path_, key), userInfo_);
    }

  private:
    const PropertyListValue& entry(const CodingKey& key) const {
        const auto it = dict_.find(key.stringValue);
        if (it == dict_.end()) {
            throw DecodingError::keyNotFound(
                key, {path_,
                      "No value associated with key " + key.description() + " (\"" +
                          key.stringValue + "\").",
                      nullptr});
        }
        return it->second;
    }

    const PropertyListValue& nestedEntry(const CodingKey& key, const std::string& what) const {
        const auto it = dict_.find(key.stringValue);
        if (it == dict_.end()) {
            throw DecodingError::keyNotFound(
                key, {path_,
                      "Cannot get " + what + " -- no value found for key " + key.description() +
                          " (\"" + key.stringValue + "\")",
                      nullptr});
        }
        return it->second;
    }

    Root root_;
    const PropertyListDictionary& dict_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

// Reads an array front to back through index_. A read that throws leaves the index where it was,
// so the caller may try the same element again as another type.
class PlistUnkeyedContainer final : public UnkeyedDecodingContainer {
  public:
    PlistUnkeyedContainer(Root root, const PropertyListArray& array, CodingPath path,
                          const UserInfo& userInfo)
        : root_(std::move(root)), array_(array), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }
    std::optional<int> count() const override { return static_cast<int>(array_.size()); }
    bool isAtEnd() const override { return index_ >= array_.size(); }
    int currentIndex() const override { return static_cast<int>(index_); }

    bool decodeNil() override {
        // Moves on just when the element is null; otherwise the same element is still there for
        // the decode call that follows. In ["$null", 5] the first call returns true and the second
        // returns false with the index still at 1.
        if (isNull(current("Optional<Any>"))) {
            ++index_;
            return true;
        }
        return false;
    }
// The increment comes last: it is skipped when decoding throws, and elementPath() has to see the
// index of the element being read.
#define X(T)                                                                    \
    void decodePrimitive(T& out) override {                                     \
        decodePrimitiveValue(current(codingTypeName<T>()), out, elementPath()); \
        ++index_;                                                               \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out) override {
        decodeString(current("String"), out, elementPath());
        ++index_;
    }
    void decodeGeneric(DecodableSlot& slot) override {
        decodeGenericValue(root_, current(slot.typeName()), slot, elementPath(), userInfo_);
        ++index_;
    }

    std::shared_ptr<KeyedDecodingContainer> nestedContainer() override {
        const PropertyListValue& value =
            nestedCurrent("Cannot get nested keyed container -- unkeyed container is at end.");
        auto container = PlistDecoder(root_, value, elementPath(), userInfo_).container();
        ++index_;
        return container;
    }
    std::shared_ptr<UnkeyedDecodingContainer> nestedUnkeyedContainer() override {
        const PropertyListValue& value =
            nestedCurrent("Cannot get nested unkeyed container -- unkeyed container is at end.");
        auto container = PlistDecoder(root_, value, elementPath(), userInfo_).unkeyedContainer();
        ++index_;
        return container;
    }
    std::shared_ptr<Decoder> superDecoder() override {
        const PropertyListValue& value =
            nestedCurrent("Cannot get superDecoder() -- unkeyed container is at end.");
        auto decoder = std::make_shared<PlistDecoder>(root_, value, elementPath(), userInfo_);
        ++index_;
        return decoder;
    }

  private:
    CodingPath elementPath() const { return appended(path_, CodingKey::index(currentIndex())); }

    const PropertyListValue& current(const std::string& typeName) const {
        // Has to precede the subscript, which is unchecked. Reading past the end counts as a
        // missing value of the requested type.
        if (isAtEnd())
            throw DecodingError::valueNotFound(typeName, {elementPath(), kAtEnd, nullptr});
        return array_[index_];
    }

    const PropertyListValue& nestedCurrent(const char* description) const {
        if (isAtEnd()) {
            throw DecodingError::valueNotFound("UnkeyedDecodingContainer",
                                               {elementPath(), description, nullptr});
        }
        return array_[index_];
    }

    Root root_;
    const PropertyListArray& array_;
    CodingPath path_;
    const UserInfo& userInfo_;
    std::size_t index_ = 0;
};

// Reads one value in place. Nothing is used up, so decodeNil() can be followed by a decode, and a
// failed type by another.
class PlistSingleValueContainer final : public SingleValueDecodingContainer {
  public:
    PlistSingleValueContainer(Root root, const PropertyListValue& value, CodingPath path,
                              const UserInfo& userInfo)
        : root_(std::move(root)), value_(value), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }
    bool decodeNil() override { return isNull(value_); }
#define X(T) \
    void decodePrimitive(T& out) override { decodePrimitiveValue(value_, out, path_); }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out) override { decodeString(value_, out, path_); }
    void decodeGeneric(DecodableSlot& slot) override {
        decodeGenericValue(root_, value_, slot, path_, userInfo_);
    }

  private:
    Root root_;
    const PropertyListValue& value_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

std::shared_ptr<KeyedDecodingContainer> PlistDecoder::container() {
    if (isNull(value_)) {
        throw DecodingError::valueNotFound(
            "KeyedDecodingContainer<CodingKeys>",
            {path_, "Cannot get keyed decoding container -- found null value instead.", nullptr});
    }
    const auto* dict = value_.get<PropertyListDictionary>();
    if (!dict) throwTypeMismatch(kKeyedTypeName, value_, path_);
    return std::make_shared<PlistKeyedContainer>(root_, *dict, path_, userInfo_);
}

std::shared_ptr<UnkeyedDecodingContainer> PlistDecoder::unkeyedContainer() {
    if (isNull(value_)) {
        throw DecodingError::valueNotFound(
            "UnkeyedDecodingContainer",
            {path_, "Cannot get unkeyed decoding container -- found null value instead.", nullptr});
    }
    const auto* array = value_.get<PropertyListArray>();
    if (!array) throwTypeMismatch(kUnkeyedTypeName, value_, path_);
    return std::make_shared<PlistUnkeyedContainer>(root_, *array, path_, userInfo_);
}

std::shared_ptr<SingleValueDecodingContainer> PlistDecoder::singleValueContainer() {
    return std::make_shared<PlistSingleValueContainer>(root_, value_, path_, userInfo_);
}

// Dates and data are read from their own plist kinds; everything else decodes itself.
void decodeGenericValue(const Root& root, const PropertyListValue& value, DecodableSlot& slot,
                        const CodingPath& path, const UserInfo& userInfo) {
    if (slot.is<Date>()) {
        const auto* date = value.get<Date>();
        if (!date) throwTypeMismatch("Date", value, path);
        slot.set(*date);
        return;
    }
    if (slot.is<Data>()) {
        const auto* data = value.get<Data>();
        if (!data) throwTypeMismatch("Data", value, path);
        slot.set(*data);
        return;
    }
    PlistDecoder decoder(root, value, path, userInfo);
    slot.decodeFrom(decoder);
}

}  // namespace

void PropertyListDecoder::decodeValue(DecodableSlot& slot, const Data& data) const {
    // The shared pointer, rather than a local value, is what lets containers and super decoders
    // remain usable after this call, as long as the caller's userInfo does too.
    auto root =
        std::make_shared<const PropertyListValue>(PropertyListSerialization::propertyList(data));
    decodeGenericValue(root, *root, slot, {}, userInfo);
}

}  // namespace platform
