/*
 * Parses the whole JSON text into a tree, then fills the caller's slot by walking that tree.
 * decodeValue builds DecodeState::root through TreeBuilder and passes it to decodeGenericFrom,
 * which handles Date and base64 Data itself and otherwise gives the type a SubDecoder. The
 * containers opened from that decoder return to decodeGenericFrom for nested generic values and
 * use the unwrap functions for primitives. Path nodes, decoders and containers sit in the state's
 * arenas and refer to the state and tree by raw pointer, so the tree must not change once decoding
 * has begun.
 */
#include "platform/coding/JSONDecoder.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONSupport.h"
#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Iso8601.h"

namespace platform {

namespace {

using Json = nlohmann::ordered_json;
using json_detail::Arena;
using json_detail::PathNode;
using json_detail::PathTail;

constexpr const char* kNotValidJSON = "The given data was not valid JSON.";
constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
constexpr std::int64_t kPropertyListReadCorruptError = 3840;
constexpr const char* kCorruptDataDescription =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
constexpr const char* kAtEnd = "Unkeyed container is at end.";
// Whole seconds with "Z" or an offset, as the platform's coders write and read them.
constexpr Iso8601Format kInternetDateTime{false, true};
constexpr const char* kNotISO8601 = "Expected date string to be ISO8601-formatted.";
constexpr const char* kNotBase64 = "Encountered Data is not valid Base64.";
constexpr const char* kDictionaryType = "Dictionary<String, Any>";
constexpr const char* kArrayType = "Array<Any>";

// Never destroyed: work on queues may still decode while the process exits.
const Json& kNull = *new Json;

// Builds the tree from the parser's events, refusing nesting beyond the limit before it
// is built, and without the parser's duplicate-key search (quadratic in the key count).
class TreeBuilder {
  public:
    explicit TreeBuilder(Json& root) : root_(root) {}

    // Like the other scalar events, returns true to let the parser go on; returning false from an
    // event stops the parse.
    bool null() { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return put(Json(value)) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return put(Json(value)) != nullptr;
    }
    // Takes the text out of the parser's buffer instead of copying it.
    bool string(Json::string_t& value) { return put(Json(std::move(value))) != nullptr; }
    bool binary(Json::binary_t&) { return false; }  // JSON text has no binary values
    bool start_object(std::size_t) { return open(Json::object()); }
    // Appends the member with a null value and remembers where that value belongs. emplace_back on
    // the underlying vector is what avoids the key search, so {"a":1,"a":2} keeps both members and
    // the lookup in KeyedContainer has to choose between them.
    bool key(Json::string_t& key) {
        auto* object = stack_.back()->get_ptr<Json::object_t*>();
        object->emplace_back(std::move(key), Json());
        pending_ = &object->back().second;
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    // Returning false makes sax_parse report failure by its result; the parser's own message is
    // dropped.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    // The stack holds the containers still open, so its size is the current depth. At the limit
    // the parse stops, and decodeValue reports it with the same error as malformed text.
    bool open(Json container) {
        if (stack_.size() >= static_cast<std::size_t>(JSONDecoder::kMaximumNestingDepth))
            return false;
        stack_.push_back(put(std::move(container)));
        return true;
    }

    // Places a value where the parser is; the returned address stays valid while the
    // value is being filled, since its parent grows only after the value is complete.
    Json* put(Json&& value) {
        // With nothing open, the value is the document itself, so a bare scalar such as 42 is a
        // valid root.
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& top = *stack_.back();
        // Inside an array the value is appended; otherwise the top is an object and key() has just
        // set pending_.
        if (auto* array = top.get_ptr<Json::array_t*>()) {
            array->push_back(std::move(value));
            return &array->back();
        }
        *pending_ = std::move(value);
        return pending_;
    }

    Json& root_;
    std::vector<Json*> stack_;
    // Meaningful only between a key and its value. A nested object overwrites it, which does no
    // harm because the outer object's next value is preceded by its own key event.
    Json* pending_ = nullptr;
};

std::string describeKind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "bool";
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "a dictionary";
        case Json::value_t::array:
            return "an array";
        default:
            return "number";
    }
}

// Expects a number: whatever is not stored as an integer is read as a double.
std::string describeNumber(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        default: {
            std::string text;
            json_detail::appendDouble(text, value.get<double>());
            return text;
        }
    }
}

[[noreturn]] void throwTypeMismatch(const std::string& typeName, const Json& found,
                                    const PathTail& where) {
    throw DecodingError::typeMismatch(typeName, {where.materialize(),
                                                 "Expected to decode " + typeName + " but found " +
                                                     describeKind(found) + " instead.",
                                                 nullptr});
}

[[noreturn]] void throwValueNotFound(const std::string& typeName, const PathTail& where,
                                     std::string debugDescription) {
    throw DecodingError::valueNotFound(typeName,
                                       {where.materialize(), std::move(debugDescription), nullptr});
}

[[noreturn]] void throwDataCorrupted(const PathTail& where, std::string debugDescription) {
    throw DecodingError::dataCorrupted({where.materialize(), std::move(debugDescription), nullptr});
}

// Called before a type mismatch is thrown, so that null is reported as a missing value and other
// wrong kinds as a mismatch.
void requireNotNull(const Json& value, const std::string& typeName, const PathTail& where) {
    if (value.is_null()) {
        throwValueNotFound(typeName, where,
                           "Cannot get value of type " + typeName + " -- found null value instead");
    }
}

[[noreturn]] void throwDoesNotFit(const Json& value, const std::string& typeName,
                                  const PathTail& where) {
    throwDataCorrupted(where, "Parsed JSON number <" + describeNumber(value) +
                                  "> does not fit in " + typeName + ".");
}

// The returned reference points into the tree, so it is valid only as long as the DecodeState.
const std::string& unwrapString(const Json& value, const PathTail& where) {
    if (const auto* text = value.get_ptr<const Json::string_t*>()) return *text;
    requireNotNull(value, "String", where);
    throwTypeMismatch("String", value, where);
}

// Integers are accepted as doubles, and those beyond 2^53 take the nearest one: 9007199254740993
// becomes 9007199254740992.
double unwrapDouble(const Json& value, const char* typeName, const PathTail& where) {
    switch (value.type()) {
        case Json::value_t::number_float:
            return *value.get_ptr<const Json::number_float_t*>();
        case Json::value_t::number_integer:
            return static_cast<double>(*value.get_ptr<const Json::number_integer_t*>());
        case Json::value_t::number_unsigned:
            return static_cast<double>(*value.get_ptr<const Json::number_unsigned_t*>());
        default:
            requireNotNull(value, typeName, where);
            throwTypeMismatch(typeName, value, where);
    }
}

// An integer only when the number is exactly one and lies in the type's range.
template <class T>
T unwrapInteger(const Json& value, const PathTail& where) {
    using Limits = std::numeric_limits<T>;
    // The parser stores non-negative integers as unsigned, negative ones as signed, and those too
    // big for 64 bits as floating point, so each form needs its own range check. A failed check
    // breaks out to the "does not fit" error, while non-numbers throw inside the switch.
    switch (value.type()) {
        case Json::value_t::number_unsigned: {
            const auto n = *value.get_ptr<const Json::number_unsigned_t*>();
            if (n <= static_cast<std::uint64_t>(Limits::max())) return static_cast<T>(n);
            break;
        }
        case Json::value_t::number_integer: {
            const auto n = *value.get_ptr<const Json::number_integer_t*>();
            if constexpr (std::is_signed_v<T>) {
                if (n >= Limits::min() && n <= Limits::max()) return static_cast<T>(n);
            } else {
                // The sign is checked before the cast, since -1 cast to 64 unsigned bits would be
                // 18446744073709551615.
                if (n >= 0 && static_cast<std::uint64_t>(n) <= Limits::max())
                    return static_cast<T>(n);
            }
            break;
        }
        case Json::value_t::number_float: {
            const double d = *value.get_ptr<const Json::number_float_t*>();
            // 2^digits bounds the range exactly even for the 64-bit types.
            const double upper = std::ldexp(1.0, Limits::digits);
            // For an 8-bit signed type digits is 7, which gives the range -128 up to but not
            // including 128: 1e2 decodes as 100, while 128.0 and 1.5 are refused. The upper bound
            // is exclusive because the largest 64-bit integers have no exact double, whereas the
            // power of two above them does.
            const double lower = std::is_signed_v<T> ? -upper : 0.0;
            if (d == std::trunc(d) && d >= lower && d < upper) return static_cast<T>(d);
            break;
        }
        default:
            requireNotNull(value, codingTypeName<T>(), where);
            throwTypeMismatch(codingTypeName<T>(), value, where);
    }
    throwDoesNotFit(value, codingTypeName<T>(), where);
}

template <class T>
T unwrap(const Json& value, const PathTail& where) {
    if constexpr (std::is_same_v<T, bool>) {
        // Only true and false count as Bool; the numbers 0 and 1 are a type mismatch.
        if (const auto* b = value.get_ptr<const Json::boolean_t*>()) return *b;
        requireNotNull(value, "Bool", where);
        throwTypeMismatch("Bool", value, where);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return unwrapString(value, where);
    } else if constexpr (std::is_same_v<T, double>) {
        return unwrapDouble(value, "Double", where);
    } else if constexpr (std::is_same_v<T, float>) {
        const double d = unwrapDouble(value, "Float", where);
        // Checked before the cast because converting a double outside float's range is undefined.
        // 1e39 is refused here, while 0.1 is merely rounded to the nearest float.
        if (std::fabs(d) > FLT_MAX) throwDoesNotFit(value, "Float", where);
        return static_cast<float>(d);
    } else {
        return unwrapInteger<T>(value, where);
    }
}

class DecodeState;

// A view of one tree value and the path that leads to it. It owns neither, and can open several
// containers over the same value because reading through it consumes nothing.
class SubDecoder final : public Decoder {
  public:
    SubDecoder(DecodeState* state, const PathNode* path, const Json* value)
        : state_(state), path_(path), value_(value) {}

    CodingPath codingPath() const override { return json_detail::pathOf(path_); }
    const UserInfo& userInfo() const override;
    std::shared_ptr<KeyedDecodingContainer> container() override;
    std::shared_ptr<UnkeyedDecodingContainer> unkeyedContainer() override;
    std::shared_ptr<SingleValueDecodingContainer> singleValueContainer() override;

    DecodeState* state() const { return state_; }
    const PathNode* path() const { return path_; }
    const Json& value() const { return *value_; }

  private:
    DecodeState* state_;
    const PathNode* path_;
    const Json* value_;
};

class KeyedContainer final : public KeyedDecodingContainer {
  public:
    KeyedContainer(DecodeState* state, const PathNode* path, const Json::object_t* object)
        : state_(state), path_(path), object_(object) {}

    CodingPath codingPath() const override { return json_detail::pathOf(path_); }
    std::vector<CodingKey> allKeys() const override;
    // True for a key that holds null as well; decodeNil tells the two apart.
    bool contains(const CodingKey& key) const override { return find(key.stringValue) != nullptr; }
    // Throws keyNotFound for a missing key, which is why decodeIfPresent asks contains first.
    bool decodeNil(const CodingKey& key) override { return require(key).is_null(); }
// The path tail only points at the caller's key, so a primitive that decodes well adds no node to
// the path arena.
#define X(T)                                                      \
    void decodePrimitive(T& out, const CodingKey& key) override { \
        out = unwrap<T>(require(key), {path_, &key});             \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out, const CodingKey& key) override {
        out = unwrapString(require(key), {path_, &key});
    }
    void decodeGeneric(DecodableSlot& slot, const CodingKey& key) override;
    std::shared_ptr<KeyedDecodingContainer> nestedContainer(const CodingKey& key) override;
    std::shared_ptr<UnkeyedDecodingContainer> nestedUnkeyedContainer(const CodingKey& key) override;
    std::shared_ptr<Decoder> superDecoder() override { return superDecoder(CodingKey::superKey()); }
    std::shared_ptr<Decoder> superDecoder(const CodingKey& key) override;

  private:
    // The value under the key (the last one when the text repeats a key), or null.
    const Json* find(std::string_view key) const;
    const Json& require(const CodingKey& key) const;

    DecodeState* state_;
    const PathNode* path_;
    const Json::object_t* object_;
    // Built by the first lookup in a large object and kept from then on. Its string_view keys
    // point at the names stored in the tree. Because that lookup writes to it from a const method,
    // a container must not be shared between threads without locking.
    mutable std::unique_ptr<std::unordered_map<std::string_view, const Json*>> index_;
};

// Reads an array front to back. index_ moves on only after an element has been decoded, so when a
// call throws, the same element is still current and can be tried again as another type.
class UnkeyedContainer final : public UnkeyedDecodingContainer {
  public:
    UnkeyedContainer(DecodeState* state, const PathNode* path, const Json::array_t* array)
        : state_(state), path_(path), array_(array) {}

    CodingPath codingPath() const override { return json_detail::pathOf(path_); }
    std::optional<int> count() const override { return static_cast<int>(array_->size()); }
    bool isAtEnd() const override { return static_cast<std::size_t>(index_) >= array_->size(); }
    int currentIndex() const override { return index_; }
    // A non-null element is left in place for the next decode call. At the end this throws, which
    // is why decodeIfPresent tests isAtEnd first.
    bool decodeNil() override {
        if (!current("Optional<Any>", kAtEnd).is_null()) return false;
        ++index_;
        return true;
    }
#define X(T)                                                                             \
    void decodePrimitive(T& out) override {                                              \
        out = unwrap<T>(current(codingTypeName<T>(), kAtEnd), {path_, nullptr, index_}); \
        ++index_;                                                                        \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out) override {
        out = unwrapString(current("String", kAtEnd), {path_, nullptr, index_});
        ++index_;
    }
    void decodeGeneric(DecodableSlot& slot) override;
    std::shared_ptr<KeyedDecodingContainer> nestedContainer() override;
    std::shared_ptr<UnkeyedDecodingContainer> nestedUnkeyedContainer() override;
    std::shared_ptr<Decoder> superDecoder() override;

  private:
    // The element at the current index; past the end, valueNotFound at that index.
    const Json& current(const std::string& typeName, const char* atEnd) const {
        if (isAtEnd()) throwValueNotFound(typeName, {path_, nullptr, index_}, atEnd);
        return (*array_)[static_cast<std::size_t>(index_)];
    }
    const PathNode* elementPath() const;

    DecodeState* state_;
    const PathNode* path_;
    const Json::array_t* array_;
    int index_ = 0;
};

// Reads the value of the decoder it came from. Nothing is consumed, so decodeNil can be followed
// by a decode of the same value.
class SingleContainer final : public SingleValueDecodingContainer {
  public:
    explicit SingleContainer(SubDecoder* decoder) : decoder_(decoder) {}

    CodingPath codingPath() const override { return decoder_->codingPath(); }
    bool decodeNil() override { return decoder_->value().is_null(); }
#define X(T)                                                    \
    void decodePrimitive(T& out) override {                     \
        out = unwrap<T>(decoder_->value(), {decoder_->path()}); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void decodePrimitive(std::string& out) override {
        out = unwrapString(decoder_->value(), {decoder_->path()});
    }
    void decodeGeneric(DecodableSlot& slot) override;

  private:
    SubDecoder* decoder_;
};

// Everything one decode call makes: the parsed tree and the decoders and containers over
// it, which share ownership of the state, so a container kept too long is still safe.
class DecodeState : public std::enable_shared_from_this<DecodeState> {
  public:
    explicit DecodeState(const JSONDecoder& options)
        : dateStrategy(options.dateDecodingStrategy),
          dataStrategy(options.dataDecodingStrategy),
          userInfo(options.userInfo) {}

    // Uses shared_ptr's aliasing constructor: the result points at the arena object but counts as
    // an owner of the whole state. The state must itself be held by a shared_ptr, or
    // shared_from_this throws.
    template <class T>
    std::shared_ptr<T> share(T* object) {
        return std::shared_ptr<T>(shared_from_this(), object);
    }

    // The options are copied, so a container that outlives the JSONDecoder can still read them.
    const JSONDecoder::DateDecodingStrategy dateStrategy;
    const JSONDecoder::DataDecodingStrategy dataStrategy;
    const UserInfo userInfo;
    Json root;
    // Objects in these arenas refer back to the state by raw pointer. An owning pointer there
    // would make the state keep itself alive forever.
    Arena<PathNode> paths;
    Arena<SubDecoder> decoders;
    Arena<KeyedContainer> keyed;
    Arena<UnkeyedContainer> unkeyed;
    Arena<SingleContainer> singles;
};

// Callers pass the path of the value itself, so an error raised here names the value that is not
// an object.
std::shared_ptr<KeyedDecodingContainer> keyedOver(DecodeState& state, const Json& value,
                                                  const PathNode* path) {
    if (const auto* object = value.get_ptr<const Json::object_t*>()) {
        return state.share(state.keyed.make(&state, path, object));
    }
    if (value.is_null()) {
        throwValueNotFound(kDictionaryType, {path},
                           "Cannot get keyed decoding container -- found null value instead");
    }
    throwTypeMismatch(kDictionaryType, value, {path});
}

std::shared_ptr<UnkeyedDecodingContainer> unkeyedOver(DecodeState& state, const Json& value,
                                                      const PathNode* path) {
    if (const auto* array = value.get_ptr<const Json::array_t*>()) {
        return state.share(state.unkeyed.make(&state, path, array));
    }
    if (value.is_null()) {
        throwValueNotFound(kArrayType, {path},
                           "Cannot get unkeyed decoding container -- found null value instead");
    }
    throwTypeMismatch(kArrayType, value, {path});
}

Date decodeDate(const DecodeState& state, const Json& value, const PathTail& where) {
    switch (state.dateStrategy) {
        case JSONDecoder::DateDecodingStrategy::deferredToDate:
            // The date's own coding: one Double of seconds since 2001.
            return Date(unwrap<double>(value, where));
        case JSONDecoder::DateDecodingStrategy::secondsSince1970:
            return Date::fromTimeIntervalSince1970(unwrap<double>(value, where));
        case JSONDecoder::DateDecodingStrategy::millisecondsSince1970:
            // The division is done in double, so fractions of a second survive: 1500 becomes 1.5
            // seconds.
            return Date::fromTimeIntervalSince1970(unwrap<double>(value, where) / 1000.0);
        case JSONDecoder::DateDecodingStrategy::iso8601: {
            // The null and wrong-type errors come from unwrapString; only a string that does not
            // parse as a date reaches the corrupted-data error.
            const auto date = readIso8601(unwrapString(value, where), kInternetDateTime);
            if (!date) throwDataCorrupted(where, kNotISO8601);
            return *date;
        }
    }
    return Date();
}

// Decodes the slot's type from value, intercepting the types the JSON form knows. The
// value's path is parent plus the key or index, when one is given.
void decodeGenericFrom(DecodeState& state, const Json& value, DecodableSlot& slot,
                       const PathNode* parent, const CodingKey* key, int index) {
    // Costs no arena node. The values intercepted below are finished with just this tail, and a
    // lasting PathNode is made only for types that decode themselves.
    const PathTail where{parent, key, index};
    // The slot's exact type is compared. Since the decodeGeneric of all three containers ends
    // here, a Date deep inside another type follows the same strategy as one at the root.
    if (slot.is<Date>()) {
        slot.set(decodeDate(state, value, where));
        return;
    }
    // Under any other strategy, Data falls through and decodes itself like an ordinary type.
    if (slot.is<Data>() && state.dataStrategy == JSONDecoder::DataDecodingStrategy::base64) {
        Data data;
        if (!Data::fromBase64(unwrapString(value, where), data))
            throwDataCorrupted(where, kNotBase64);
        slot.set(std::move(data));
        return;
    }
    // With neither key nor index, as at the root or through a single-value container, the value
    // keeps its parent's path.
    const PathNode* path = parent;
    if (key != nullptr) {
        path = state.paths.make(parent, *key, -1);
    } else if (index >= 0) {
        path = state.paths.make(parent, CodingKey(""), index);
    }
    // The decoder goes into the arena and not on the stack because the containers it opens may
    // outlive this call, and a SingleContainer points back at it.
    slot.decodeFrom(*state.decoders.make(&state, path, &value));
}

const UserInfo& SubDecoder::userInfo() const { return state_->userInfo; }

std::shared_ptr<KeyedDecodingContainer> SubDecoder::container() {
    return keyedOver(*state_, *value_, path_);
}

std::shared_ptr<UnkeyedDecodingContainer> SubDecoder::unkeyedContainer() {
    return unkeyedOver(*state_, *value_, path_);
}

std::shared_ptr<SingleValueDecodingContainer> SubDecoder::singleValueContainer() {
    return state_->share(state_->singles.make(this));
}

// Small objects are scanned and larger ones hashed, and both ways the last of several equal keys
// wins: {"a":1,"a":2} gives 2.
const Json* KeyedContainer::find(std::string_view key) const {
    constexpr std::size_t kIndexedFrom = 12;
    if (object_->size() < kIndexedFrom) {
        // Runs backwards so that the first match is the last one written.
        for (auto it = object_->rbegin(); it != object_->rend(); ++it) {
            if (it->first == key) return &it->second;
        }
        return nullptr;
    }
    if (!index_) {
        index_ = std::make_unique<std::unordered_map<std::string_view, const Json*>>();
        index_->reserve(object_->size());
        // Runs forwards, each assignment replacing the one before, so a repeated name ends up at
        // its last value.
        for (const auto& [name, value] : *object_) (*index_)[name] = &value;
    }
    const auto it = index_->find(key);
    return it == index_->end() ? nullptr : it->second;
}

// The error's path is that of the container; the missing key is carried separately.
const Json& KeyedContainer::require(const CodingKey& key) const {
    if (const Json* value = find(key.stringValue)) return *value;
    throw DecodingError::keyNotFound(key, {json_detail::pathOf(path_),
                                           "No value associated with key " + key.description() +
                                               " (\"" + key.stringValue + "\").",
                                           nullptr});
}

std::vector<CodingKey> KeyedContainer::allKeys() const {
    std::vector<CodingKey> keys;
    keys.reserve(object_->size());
    for (const auto& [name, value] : *object_) {
        // An entry is listed only if lookup would return that very entry, so the order follows
        // last occurrences: {"a":1,"b":2,"a":3} lists b, then a.
        if (find(name) == &value) keys.emplace_back(name);  // a repeated key counts once
    }
    return keys;
}

void KeyedContainer::decodeGeneric(DecodableSlot& slot, const CodingKey& key) {
    decodeGenericFrom(*state_, require(key), slot, path_, &key, -1);
}

std::shared_ptr<KeyedDecodingContainer> KeyedContainer::nestedContainer(const CodingKey& key) {
    const Json& value = require(key);
    // The path node is made before the kind is checked, so a mismatch error already includes the
    // key.
    return keyedOver(*state_, value, state_->paths.make(path_, key, -1));
}

std::shared_ptr<UnkeyedDecodingContainer> KeyedContainer::nestedUnkeyedContainer(
    const CodingKey& key) {
    const Json& value = require(key);
    return unkeyedOver(*state_, value, state_->paths.make(path_, key, -1));
}

// A missing key does not throw here. The decoder then stands on a shared null, and the error comes
// only if the type asks it for a container or a value that null cannot give.
std::shared_ptr<Decoder> KeyedContainer::superDecoder(const CodingKey& key) {
    const Json* value = find(key.stringValue);
    return state_->share(
        state_->decoders.make(state_, state_->paths.make(path_, key, -1), value ? value : &kNull));
}

// Uses the current index, so it must be called before the index moves on.
const PathNode* UnkeyedContainer::elementPath() const {
    return state_->paths.make(path_, CodingKey(""), index_);
}

void UnkeyedContainer::decodeGeneric(DecodableSlot& slot) {
    const Json& value = current(slot.typeName(), kAtEnd);
    decodeGenericFrom(*state_, value, slot, path_, nullptr, index_);
    // Reached only when the element decoded without throwing, whatever containers its type opened
    // on the way.
    ++index_;
}

std::shared_ptr<KeyedDecodingContainer> UnkeyedContainer::nestedContainer() {
    const Json& value =
        current("KeyedDecodingContainer<CodingKeys>",
                "Cannot get nested keyed container -- unkeyed container is at end.");
    auto container = keyedOver(*state_, value, elementPath());
    ++index_;
    return container;
}

std::shared_ptr<UnkeyedDecodingContainer> UnkeyedContainer::nestedUnkeyedContainer() {
    const Json& value =
        current("UnkeyedDecodingContainer",
                "Cannot get nested unkeyed container -- unkeyed container is at end.");
    auto container = unkeyedOver(*state_, value, elementPath());
    ++index_;
    return container;
}

std::shared_ptr<Decoder> UnkeyedContainer::superDecoder() {
    const Json& value =
        current("Decoder", "Cannot get superDecoder() -- unkeyed container is at end.");
    auto decoder = state_->share(state_->decoders.make(state_, elementPath(), &value));
    ++index_;
    return decoder;
}

// Passes on the same value and path under a new decoder. A type that asks this container for
// itself would come back here without end, unless it is one of the intercepted types.
void SingleContainer::decodeGeneric(DecodableSlot& slot) {
    decodeGenericFrom(*decoder_->state(), decoder_->value(), slot, decoder_->path(), nullptr, -1);
}

}  // namespace

void JSONDecoder::decodeValue(DecodableSlot& slot, const Data& data) const {
    // Must be a shared_ptr because the containers share ownership through it. If the decoded type
    // keeps none of them, the tree and arenas go when this function returns.
    auto state = std::make_shared<DecodeState>(*this);
    TreeBuilder builder(state->root);
    const char* begin = reinterpret_cast<const char*>(data.data());
    bool parsed = false;
    try {
        // sax_parse is strict by default, so text after the first complete value fails the parse,
        // as does empty input.
        parsed = Json::sax_parse(begin, begin + data.size(), &builder);
    } catch (const nlohmann::json::exception&) {
        parsed = false;
    }
    if (!parsed) {
        auto underlying = std::make_shared<NSError>(
            kCocoaErrorDomain, kPropertyListReadCorruptError, kCorruptDataDescription);
        // The path is empty because no value has been reached yet; the NSError travels along as
        // the underlying cause.
        throw DecodingError::dataCorrupted({{}, kNotValidJSON, std::move(underlying)});
    }
    // The root goes through the same interception as nested values, so a document that is just a
    // date string can be decoded straight into a Date under the iso8601 strategy.
    decodeGenericFrom(*state, state->root, slot, nullptr, nullptr, -1);
}

}  // namespace platform
